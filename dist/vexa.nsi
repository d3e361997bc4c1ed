; The Windows setup program, made by scripts/dist.sh, which defines:
;   VERSION (1.0-beta3), VERSION4 (1.0.3.20), STAGE (the files to install), OUTFILE, ICON,
;   HASH_BLADEENC and HASH_MP3DAT (the SHA-256 of the two encoders it puts down), and
;   TARGET amd64-unicode only for the 64-bit stand-in that is tested where 32-bit code cannot run,
;   SIGN only when signing: the script that signs a file in place (the uninstaller, the setup).
; vexa.exe, its read-me and licences go into Program Files\Vexa Encoder; the program looks
; for Bladeenc.exe and MP3.DAT in the Windows folder only, so they go there. A file of
; those names already there that is not ours (a person's own encoder) is kept aside in
; <install folder>\kept and put back by the uninstaller; that folder is recorded, so a later
; install into another folder still puts them back.
Unicode true
!ifdef TARGET
Target ${TARGET}
!endif
!ifdef SIGN
!uninstfinalize 'bash "${SIGN}" "%1"'
!finalize 'bash "${SIGN}" "%1"'
!endif
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!define PRODUCT "Vexa Encoder"
!define PUBLISHER "Korvanth"
!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\VexaEncoder"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\${PRODUCT}"
; Installing over an earlier install goes to the same folder.
InstallDirRegKey HKLM "${UNINST_KEY}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION4}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (C) ${PUBLISHER}"

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!insertmacro un.GetParent
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
; "Run" starts the program through the person's own shell, never with the setup's
; administrator rights: an elevated program would take no drops from Explorer, and its
; first start would not be the one the person meets from the Start menu.
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION RunAsThePerson
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\README.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; The SHA-256 of a file in lower-case hex, or "" when it cannot be read.
; Stack: path in, hash out.
!macro FILE_HASH un
Function ${un}FileHash
  Exch $0
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  Push $6
  Push $7
  Push $8
  StrCpy $8 ""
  ClearErrors
  FileOpen $1 $0 r
  ${IfNot} ${Errors}
    ; PROV_RSA_AES, CRYPT_VERIFYCONTEXT; CALG_SHA_256
    System::Call 'advapi32::CryptAcquireContextW(*p .r2, p 0, p 0, i 24, i 0xF0000000) i .r3'
    System::Call 'advapi32::CryptCreateHash(p r2, i 0x800c, p 0, i 0, *p .r4) i .r3'
    System::Alloc 65536
    Pop $5
    ${Do}
      System::Call 'kernel32::ReadFile(p r1, p r5, i 65536, *i .r6, p 0) i .r3'
      ${If} $3 = 0
      ${OrIf} $6 = 0
        ${ExitDo}
      ${EndIf}
      System::Call 'advapi32::CryptHashData(p r4, p r5, i r6, i 0) i .r3'
    ${Loop}
    ; HP_HASHVAL
    System::Call 'advapi32::CryptGetHashParam(p r4, i 2, p r5, *i 32, i 0) i .r3'
    ${If} $3 <> 0
      ${For} $6 0 31
        IntPtrOp $7 $5 + $6
        System::Call '*$7(&i1 .r3)'
        IntOp $3 $3 & 0xff
        IntFmt $3 "%02x" $3
        StrCpy $8 "$8$3"
      ${Next}
    ${EndIf}
    System::Free $5
    System::Call 'advapi32::CryptDestroyHash(p r4)'
    System::Call 'advapi32::CryptReleaseContext(p r2, i 0)'
    FileClose $1
  ${EndIf}
  StrCpy $0 $8
  Pop $8
  Pop $7
  Pop $6
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Exch $0
FunctionEnd
!macroend
!insertmacro FILE_HASH ""
!insertmacro FILE_HASH "un."

Function RunAsThePerson
  Exec '"$WINDIR\explorer.exe" "$INSTDIR\vexa.exe"'
FunctionEnd

Var KeptDir

; $R1: the encoder's file name, $R2: the hash of ours in this setup. Sets $R0 to 1 when the
; file of that name in the Windows folder is a person's own (neither this one nor the one an
; earlier install put down), else 0. The install stops here, before anything has changed,
; when a person's own file could not be moved aside.
Function CheckOwnEncoder
  StrCpy $R0 0
  IfFileExists "$WINDIR\$R1" 0 done
  Push "$WINDIR\$R1"
  Call FileHash
  Pop $R3
  StrCmp $R3 $R2 done
  ReadRegStr $R4 HKLM "${UNINST_KEY}" "Hash $R1"
  ${If} $R4 != ""
    StrCmp $R3 $R4 done
  ${EndIf}
  ; Whatever holds it open, or keeps it from being written, would refuse the move too.
  ClearErrors
  FileOpen $R4 "$WINDIR\$R1" a
  ${If} ${Errors}
    Abort "Could not keep your own $WINDIR\$R1 aside (it is in use or read-only): nothing was changed."
  ${EndIf}
  FileClose $R4
  StrCpy $R0 1
done:
FunctionEnd

; $R1: a person's own encoder's file name. It goes to $KeptDir (an own file kept there
; before moves to a numbered name, so none is lost).
Function KeepOwnEncoder
  CreateDirectory "$KeptDir"
  ${If} ${FileExists} "$KeptDir\$R1"
    StrCpy $R5 1
    ${DoWhile} ${FileExists} "$KeptDir\$R1.$R5"
      IntOp $R5 $R5 + 1
    ${Loop}
    Rename "$KeptDir\$R1" "$KeptDir\$R1.$R5"
  ${EndIf}
  ClearErrors
  Rename "$WINDIR\$R1" "$KeptDir\$R1"
  ${If} ${Errors}
    Abort "Could not keep your own $WINDIR\$R1 aside."
  ${EndIf}
  DetailPrint "Your own $WINDIR\$R1 is kept in $KeptDir and goes back on uninstall."
FunctionEnd

Section "Vexa Encoder" SecMain
  SetShellVarContext all
  ; Both of the person's files are looked at before either moves or anything is written.
  StrCpy $R1 "Bladeenc.exe"
  StrCpy $R2 "${HASH_BLADEENC}"
  Call CheckOwnEncoder
  StrCpy $R6 $R0
  StrCpy $R1 "MP3.DAT"
  StrCpy $R2 "${HASH_MP3DAT}"
  Call CheckOwnEncoder
  StrCpy $R7 $R0
  ; Files kept by an earlier install, wherever it went, stay together in its kept folder.
  ReadRegStr $KeptDir HKLM "${UNINST_KEY}" "KeptFolder"
  ${If} $KeptDir == ""
    StrCpy $KeptDir "$INSTDIR\kept"
  ${EndIf}

  SetOutPath "$INSTDIR"
  File "${STAGE}\vexa.exe"
  File "${STAGE}\README.txt"
  File "${STAGE}\CHANGELOG.txt"
  File /r "${STAGE}\licenses"

  ${If} $R6 = 1
    StrCpy $R1 "Bladeenc.exe"
    Call KeepOwnEncoder
  ${EndIf}
  ${If} $R7 = 1
    StrCpy $R1 "MP3.DAT"
    Call KeepOwnEncoder
  ${EndIf}
  ${If} ${FileExists} "$KeptDir\*.*"
    WriteRegStr HKLM "${UNINST_KEY}" "KeptFolder" "$KeptDir"
  ${EndIf}
  SetOverwrite on
  File "/oname=$WINDIR\Bladeenc.exe" "${STAGE}\Bladeenc.exe"
  File "/oname=$WINDIR\MP3.DAT" "${STAGE}\MP3.DAT"

  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\vexa.exe" "" "$INSTDIR\vexa.exe" 0
  WriteUninstaller "$INSTDIR\uninstall.exe"

  WriteRegStr HKLM "${UNINST_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINST_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\vexa.exe,0"
  WriteRegStr HKLM "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINST_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINST_KEY}" "NoRepair" 1
  SectionGetSize ${SecMain} $0
  WriteRegDWORD HKLM "${UNINST_KEY}" "EstimatedSize" $0
  ; What the uninstaller and a later setup recognise as ours.
  WriteRegStr HKLM "${UNINST_KEY}" "Hash Bladeenc.exe" "${HASH_BLADEENC}"
  WriteRegStr HKLM "${UNINST_KEY}" "Hash MP3.DAT" "${HASH_MP3DAT}"
SectionEnd

; $R1: the encoder's file name. Ours is removed; a person's own kept by the setup goes back,
; unless a file that is not ours has taken the place since (then both stay).
Function un.RemoveEncoder
  ReadRegStr $R2 HKLM "${UNINST_KEY}" "Hash $R1"
  ${If} ${FileExists} "$WINDIR\$R1"
    Push "$WINDIR\$R1"
    Call un.FileHash
    Pop $R3
    ${If} $R3 != $R2
      Return
    ${EndIf}
    Delete "$WINDIR\$R1"
  ${EndIf}
  ${If} ${FileExists} "$KeptDir\$R1"
    Rename "$KeptDir\$R1" "$WINDIR\$R1"
  ${EndIf}
FunctionEnd

; KORVEX.INI and every file the program wrote stay.
Section "Uninstall"
  SetShellVarContext all
  ReadRegStr $KeptDir HKLM "${UNINST_KEY}" "KeptFolder"
  ${If} $KeptDir == ""
    StrCpy $KeptDir "$INSTDIR\kept"
  ${EndIf}
  StrCpy $R1 "Bladeenc.exe"
  Call un.RemoveEncoder
  StrCpy $R1 "MP3.DAT"
  Call un.RemoveEncoder
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$INSTDIR\vexa.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\CHANGELOG.txt"
  RMDir /r "$INSTDIR\licenses"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$KeptDir"
  ; An earlier install folder that held only the kept files goes with them.
  ${GetParent} "$KeptDir" $R1
  ${If} $R1 != "$INSTDIR"
    RMDir "$R1"
  ${EndIf}
  RMDir "$INSTDIR\kept"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINST_KEY}"
SectionEnd
