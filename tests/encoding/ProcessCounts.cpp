/*
 * Measures what one process holds in memory, GDI objects, USER objects and handles. countsOf asks
 * the plain Windows call first and, where that gives 0 or fails, counts by hand: over memory
 * regions, the GDI table inside the target, the window list or the system's handle list. The text
 * beside a figure tells which way was taken, and two figures compare well only when both were
 * taken the same way.
 */
#include "ProcessCounts.h"

#include <psapi.h>
#include <winternl.h>

#include <algorithm>
#include <vector>

namespace probe {

namespace {

using QueryProcess = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
using QuerySystem = LONG(WINAPI*)(int, void*, ULONG, ULONG*);

template <class F>
F ntdll(const char* name) {
    // Nothing checks F against the real signature, so the caller must name the right one. A name
    // that ntdll does not export gives null, which callers test before use.
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), name)));
}

// Wine's GDI handle table: 65,536 entries of 24 bytes (the object, its owner, its types,
// a generation, a user pointer); a free entry has type 0.
constexpr std::size_t kGdiEntries = 0x10000;
constexpr std::size_t kGdiEntrySize = 24;
constexpr std::size_t kGdiTypeAt = 14;

// Follows pointers through the target's memory: the PEB address, the table address stored in it,
// then the table. A failure before the first chunk is read gives -1.
long gdiTableCount(HANDLE process) {
    auto query = ntdll<QueryProcess>("NtQueryInformationProcess");
    PROCESS_BASIC_INFORMATION basic{};
    if (!query || query(process, 0 /* ProcessBasicInformation */, &basic, sizeof basic, nullptr) != 0) return -1;
    // The offset is chosen by this program's own pointer size, so the target must have the same
    // bitness.
    const std::size_t at = sizeof(void*) == 8 ? 0xF8 : 0x94;   // PEB.GdiSharedHandleTable
    void* table = nullptr;
    SIZE_T got = 0;
    if (!ReadProcessMemory(process, static_cast<char*>(static_cast<void*>(basic.PebBaseAddress)) + at, &table,
                           sizeof table, &got) || !table)
        return -1;
    // 4096 entries of 24 bytes make 98,304 bytes a read, and 16 reads cover the table.
    std::vector<unsigned char> chunk(4096 * kGdiEntrySize);
    long used = 0;
    for (std::size_t first = 0; first < kGdiEntries; first += 4096) {
        // A failure on the first chunk means no count at all; on a later one the count so far is
        // kept.
        if (!ReadProcessMemory(process, static_cast<char*>(table) + first * kGdiEntrySize, chunk.data(), chunk.size(),
                               &got))
            return first == 0 ? -1 : used;
        // The type of entry 2, for example, is at byte 2 * 24 + 14 = 62 of the chunk.
        for (std::size_t i = 0; i < 4096; ++i)
            if (chunk[i * kGdiEntrySize + kGdiTypeAt] != 0) ++used;
    }
    return used;
}

struct WindowCount {
    DWORD pid;
    long n;
};

// EnumChildWindows visits deeper descendants by itself, so no recursion is needed.
BOOL CALLBACK countChild(HWND, LPARAM p) {
    ++reinterpret_cast<WindowCount*>(p)->n;
    return TRUE;
}

void countTree(HWND h, WindowCount& c) {
    DWORD owner = 0;
    GetWindowThreadProcessId(h, &owner);
    if (owner != c.pid) return;
    ++c.n;
    EnumChildWindows(h, countChild, reinterpret_cast<LPARAM>(&c));
}

BOOL CALLBACK countTop(HWND h, LPARAM p) {
    countTree(h, *reinterpret_cast<WindowCount*>(p));
    return TRUE;
}

// Every window of the process: top-level ones, hidden or not, message-only ones, and their children.
long windowCount(DWORD pid) {
    WindowCount c{pid, 0};
    EnumWindows(countTop, reinterpret_cast<LPARAM>(&c));
    // EnumWindows leaves out message-only windows. Each call goes on after h, until none is left.
    for (HWND h = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); h;
         h = FindWindowExW(HWND_MESSAGE, h, nullptr, nullptr))
        countTree(h, c);
    return c.n;
}

// The system's list of handles (SystemHandleInformation), those the process owns.
struct HandleEntry {
    // The buffer is read through this type, so field order and sizes must match what the system
    // writes.
    ULONG owner;
    BYTE type, flags;
    USHORT value;
    void* object;
    ULONG access;
};

long systemHandleCount(DWORD pid) {
    auto query = ntdll<QuerySystem>("NtQuerySystemInformation");
    if (!query) return -1;
    std::vector<unsigned char> buffer(1 << 20);
    for (int tries = 0; tries < 8; ++tries) {
        ULONG needed = 0;
        const LONG status = query(16, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
        if (status == static_cast<LONG>(0xC0000004)) {   // STATUS_INFO_LENGTH_MISMATCH
            // The list can grow between two calls, so the new size leaves room beyond what was
            // asked for. It at least doubles: 1 MiB, then 2, then 4.
            buffer.resize(std::max<std::size_t>(buffer.size() * 2, needed + 4096));
            continue;
        }
        if (status != 0) return -1;
        const ULONG count = *reinterpret_cast<const ULONG*>(buffer.data());
        // The entries are aligned to a pointer: a 64-bit build skips 4 bytes of padding after the
        // 4-byte count, a 32-bit build none.
        const auto* entries = reinterpret_cast<const HandleEntry*>(buffer.data() + sizeof(void*));
        long own = 0;
        for (ULONG i = 0; i < count; ++i)
            if (entries[i].owner == pid) ++own;
        return own;
    }
    return -1;
}

// Committed private memory, region by region.
double committedPrivateMiB(HANDLE process) {
    MEMORY_BASIC_INFORMATION m;
    const char* at = nullptr;
    double bytes = 0;
    while (VirtualQueryEx(process, at, &m, sizeof m) == sizeof m) {
        if (m.State == MEM_COMMIT && m.Type == MEM_PRIVATE) bytes += static_cast<double>(m.RegionSize);
        const char* next = static_cast<const char*>(m.BaseAddress) + m.RegionSize;
        // A region that ends at the top of the address space could wrap next round to a low
        // address, and the walk would start over.
        if (next <= at) break;
        at = next;
    }
    return bytes / (1024.0 * 1024.0);
}

} // namespace

Counts countsOf(HANDLE process, DWORD pid) {
    Counts c;
    PROCESS_MEMORY_COUNTERS_EX m{};
    m.cb = sizeof m;
    if (!GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&m), sizeof m)) return c;
    c.ok = true;
    c.privateMiB = static_cast<double>(m.PrivateUsage) / (1024.0 * 1024.0);
    c.privateHow = "PrivateUsage";
    if (m.PrivateUsage == 0) {
        c.privateMiB = committedPrivateMiB(process);
        c.privateHow = "committed private regions";
    }
    c.workingSetMiB = static_cast<double>(m.WorkingSetSize) / (1024.0 * 1024.0);

    // 0 is the answer both on failure and for a process that holds none, so in either case the
    // count by hand decides.
    if (DWORD n = GetGuiResources(process, GR_GDIOBJECTS)) {
        c.gdi = static_cast<long>(n);
        c.gdiHow = "GetGuiResources";
    } else {
        c.gdi = gdiTableCount(process);
        c.gdiHow = "GDI handle table";
    }
    if (DWORD n = GetGuiResources(process, GR_USEROBJECTS)) {
        c.user = static_cast<long>(n);
        c.userHow = "GetGuiResources";
    } else {
        c.user = windowCount(pid);
        c.userHow = "windows";
    }
    DWORD handles = 0;
    if (GetProcessHandleCount(process, &handles) && handles) {
        c.handles = static_cast<long>(handles);
        c.handlesHow = "GetProcessHandleCount";
    } else {
        c.handles = systemHandleCount(pid);
        c.handlesHow = "system handle list";
    }
    return c;
}

} // namespace probe
