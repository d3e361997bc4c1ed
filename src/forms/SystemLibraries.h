// The system libraries that the first paint does not need, loaded at their first use: the
// shell (drops, link labels, the Recycle Bin) and the multimedia library (the preview's
// MCI). The program then starts without them and without what they load in turn (COM
// among it). Each function below has the system's name and parameters, so code inside
// namespace forms that includes this header calls it in place of the system's; elsewhere
// call it as forms::Name. A library that cannot be loaded, or lacks the function, raises
// forms::Exception naming it, and the dispatcher reports it: never a crash.
#pragma once
#include <windows.h>
#include <mmsystem.h>
#include <shellapi.h>

namespace forms {

// The library, loaded once and only from the system directory (the program moves its
// current directory into the user's folders: a library planted there is never loaded).
HMODULE SystemLibrary(const char* name);
// A function of it.
FARPROC SystemFunction(const char* library, const char* function);
// Starts loading the library on a thread of its own, for a use that will come while this
// thread is busy (the Recycle Bin at the end of a batch). Says nothing when it fails: the
// use itself reports it.
void PreloadSystemLibrary(const char* name);
constexpr const char* kShellLibrary = "SHELL32.DLL";

// Shell. Accepting drops only marks the window (WS_EX_ACCEPTFILES), as the shell itself
// does: it needs no library; reading a drop does.
void DragAcceptFiles(HWND window, BOOL accept);
UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR file, UINT size);
void DragFinish(HDROP drop) noexcept;   // never raises: it frees drops in destructors
HINSTANCE ShellExecuteA(HWND parent, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT show);
int SHFileOperationW(LPSHFILEOPSTRUCTW operation);
HRESULT SHQueryRecycleBinW(LPCWSTR rootPath, LPSHQUERYRBINFO info);

// Multimedia.
MCIERROR mciSendCommandA(MCIDEVICEID device, UINT message, DWORD_PTR flags, DWORD_PTR parameters);
BOOL mciGetErrorStringA(MCIERROR error, LPSTR text, UINT size);

} // namespace forms
