// What a process holds, read from outside (or by the process itself): private bytes and
// working set, GDI and USER objects, kernel handles. Used by the leak test and the long
// batch benchmark.
//
// Where the system does not count an object kind, it is counted another way, and `how`
// says which: Wine answers GetGuiResources and GetProcessHandleCount with 0, so GDI objects
// are counted in the process's own GDI handle table (its PEB points to it), USER objects as
// the windows of the process (its icons show in the GDI count through their bitmaps), and
// kernel handles in the system's handle list. Wine gives no private bytes of another
// process either: they are added up over its committed private memory (VirtualQueryEx).
#pragma once
#include <windows.h>

#include <string>

namespace probe {

struct Counts {
    bool ok = false;
    double privateMiB = 0, workingSetMiB = 0;
    long gdi = -1, user = -1, handles = -1;   // -1: could not be counted
    std::string privateHow, gdiHow, userHow, handlesHow;
};

// `process` needs PROCESS_QUERY_INFORMATION and PROCESS_VM_READ.
Counts countsOf(HANDLE process, DWORD pid);
inline Counts ownCounts() { return countsOf(GetCurrentProcess(), GetCurrentProcessId()); }

} // namespace probe
