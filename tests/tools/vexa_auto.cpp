// vexa-auto: a small Windows console helper that finds windows of another process and
// sends them messages, so scripts can drive the program from outside as a person would.
//
// Usage: vexa-auto COMMAND [ARGS] [: COMMAND [ARGS]] ...
// Commands run in order; "the window" is the one the last find command found.
//   wait TITLE [MS]          waits until a visible top-level window with exactly TITLE exists
//   wait-prefix TEXT [MS]    the same, the title beginning with TEXT
//   gone [MS]                waits until the window no longer exists
//   caption                  prints the window's caption
//   texts                    prints the texts of the window's children (a message box's
//                            message among them), each followed by a line "--"
//   child CLASS TEXT         makes the child (any depth) of that class and text the window
//   child-at X Y             the child at client point X,Y of the top window
//   child-hidden CLASS       the first hidden child (any depth) of that class
//   top                      goes back to the top-level window found last
//   click                    clicks the window (BM_CLICK, posted)
//   close                    posts WM_CLOSE
//   close-box                posts what the title bar's close box sends (SC_CLOSE)
//   menu PATH                posts the command of the menu entry PATH ("&File/E&xit")
//   items                    prints the items of a list box or combo box, one a line
//   selected                 prints the selected items of a list box, one a line
//   count                    prints the number of items of a list box
//   set-text TEXT            sets the window's text (WM_SETTEXT)
//   rect                     prints left top width height (in the parent's client area)
//   screen-rect              prints left top width height on the screen
//   select all|INDEX         selects items of a list box (all: of a multiple-selection one)
//                            and tells its parent, as a click or shift-click would
//   enabled | checked        prints 1 or 0
//   key VK                   posts a key press (virtual-key number) to the window
//   keys SEQ                 brings the top window to the front and types SEQ as a person
//                            would: letters, "alt+f" style chords, blank-separated
//                            ("alt+f x" opens &File and picks E&xit)
//   menu-keys L1 L2          opens the menu bar's entry with the access letter L1 and picks
//                            the item with L2, as Alt+L1 then L2 would (keys go to the
//                            window's own queue, so no focus is needed): menu-keys f x
//   sleep MS
//   hold FILE RELEASE        keeps FILE open with no sharing (in use, as another program
//                            would have it), says "held", until the file RELEASE exists
//   version FILE             prints the version resource's numbers and texts of FILE
//   icon FILE NAME           prints the images of the icon group NAME in FILE
//   modules                  prints the libraries loaded in the top window's process,
//                            lower case, one a line
// Exit code: 0 when every command succeeded, 2 on a failure (with a message on stderr).
#include <windows.h>
#include <psapi.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

HWND g_top = nullptr;
HWND g_win = nullptr;

std::string textOf(HWND h) {
    wchar_t buf[1024];
    int n = GetWindowTextW(h, buf, 1024);
    char out[4096];
    int m = WideCharToMultiByte(CP_ACP, 0, buf, n, out, sizeof out, nullptr, nullptr);
    return std::string(out, static_cast<size_t>(m));
}

// Whether a drop-down menu of the window's thread is showing (class "#32768").
bool waitForOpenMenu(HWND owner, DWORD ms) {
    DWORD thread = GetWindowThreadProcessId(owner, nullptr);
    for (DWORD waited = 0; waited <= ms; waited += 20) {
        HWND m = nullptr;
        while ((m = FindWindowExA(nullptr, m, MAKEINTATOM(32768), nullptr)) != nullptr) {
            if (IsWindowVisible(m) && GetWindowThreadProcessId(m, nullptr) == thread) {
                Sleep(50);   // its loop reads the queue from now on
                return true;
            }
        }
        Sleep(20);
    }
    return false;
}

std::string narrow(const std::wstring& w) {
    char out[4096];
    int m = WideCharToMultiByte(CP_ACP, 0, w.c_str(), static_cast<int>(w.size()), out, sizeof out, nullptr, nullptr);
    return std::string(out, static_cast<size_t>(m));
}

struct Find {
    std::string text;
    bool prefix;
    HWND found;
};

BOOL CALLBACK findTop(HWND h, LPARAM p) {
    auto* f = reinterpret_cast<Find*>(p);
    if (!IsWindowVisible(h)) return TRUE;
    std::string t = textOf(h);
    if (f->prefix ? t.compare(0, f->text.size(), f->text) == 0 : t == f->text) {
        f->found = h;
        return FALSE;
    }
    return TRUE;
}

struct FindChild {
    std::string cls, text;
    HWND found;
    bool hidden = false;  // a hidden child of the class, whatever its text
};

BOOL CALLBACK findChild(HWND h, LPARAM p) {
    auto* f = reinterpret_cast<FindChild*>(p);
    char cls[256];
    GetClassNameA(h, cls, sizeof cls);
    if (_stricmp(cls, f->cls.c_str()) != 0) return TRUE;
    if (f->hidden ? !(GetWindowLongA(h, GWL_STYLE) & WS_VISIBLE) : textOf(h) == f->text) {
        f->found = h;
        return FALSE;
    }
    return TRUE;
}

bool fail(const std::string& what) {
    std::fprintf(stderr, "vexa-auto: %s\n", what.c_str());
    return false;
}

bool needWindow() {
    if (!g_win || !IsWindow(g_win)) return fail("no window");
    return true;
}

// Finds the command id of a menu path such as "&File/E&xit".
bool menuCommand(HMENU menu, const std::string& path, UINT& id) {
    size_t slash = path.find('/');
    std::string head = path.substr(0, slash);
    int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        char buf[256] = {};
        GetMenuStringA(menu, static_cast<UINT>(i), buf, sizeof buf, MF_BYPOSITION);
        if (head != buf) continue;
        if (slash == std::string::npos) {
            id = GetMenuItemID(menu, i);
            return id != static_cast<UINT>(-1);
        }
        HMENU sub = GetSubMenu(menu, i);
        return sub && menuCommand(sub, path.substr(slash + 1), id);
    }
    return false;
}

bool printVersion(const std::string& file) {
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(file.c_str(), &handle);
    if (!size) return fail("no version resource in " + file);
    std::vector<char> data(size);
    if (!GetFileVersionInfoA(file.c_str(), 0, size, data.data())) return fail("cannot read version of " + file);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT len = 0;
    if (VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &len) && fixed) {
        std::printf("FileVersionNumber=%u.%u.%u.%u\n", unsigned(HIWORD(fixed->dwFileVersionMS)), unsigned(LOWORD(fixed->dwFileVersionMS)),
                    unsigned(HIWORD(fixed->dwFileVersionLS)), unsigned(LOWORD(fixed->dwFileVersionLS)));
        std::printf("ProductVersionNumber=%u.%u.%u.%u\n", unsigned(HIWORD(fixed->dwProductVersionMS)),
                    unsigned(LOWORD(fixed->dwProductVersionMS)), unsigned(HIWORD(fixed->dwProductVersionLS)),
                    unsigned(LOWORD(fixed->dwProductVersionLS)));
    }
    struct Lang { WORD lang, cp; }* langs = nullptr;
    if (VerQueryValueA(data.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&langs), &len) && len >= 4)
        std::printf("Translation=%04x %u\n", langs[0].lang, langs[0].cp);
    const char* names[] = {"CompanyName", "FileDescription", "FileVersion", "InternalName", "LegalCopyright",
                           "LegalTrademarks", "OriginalFilename", "ProductName", "ProductVersion", "Comments"};
    for (const char* n : names) {
        char key[128];
        std::snprintf(key, sizeof key, "\\StringFileInfo\\040904E4\\%s", n);
        char* value = nullptr;
        if (VerQueryValueA(data.data(), key, reinterpret_cast<void**>(&value), &len) && value)
            std::printf("%s=%s\n", n, value);
        else
            std::printf("%s?\n", n);
    }
    return true;
}

#pragma pack(push, 2)
struct GroupIconEntry {
    BYTE width, height, colors, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
struct GroupIconDir {
    WORD reserved, type, count;
    GroupIconEntry entries[1];
};
#pragma pack(pop)

bool printIcon(const std::string& file, const std::string& name) {
    HMODULE m = LoadLibraryExA(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!m) return fail("cannot open " + file);
    HRSRC r = FindResourceA(m, name.c_str(), MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
    if (!r) return fail("no icon group " + name);
    auto* dir = static_cast<const GroupIconDir*>(LockResource(LoadResource(m, r)));
    for (int i = 0; i < dir->count; ++i) {
        const auto& e = dir->entries[i];
        std::printf("icon %dx%d %u-bit\n", e.width ? e.width : 256, e.height ? e.height : 256, e.bitCount);
    }
    return true;
}

void sendKey(WORD vk, bool up) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyA(vk, 0));
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &in, sizeof in);
    Sleep(30);
}

WORD vkOf(const std::string& k) {
    if (k == "alt") return VK_MENU;
    if (k == "ctrl") return VK_CONTROL;
    if (k == "shift") return VK_SHIFT;
    if (k == "tab") return VK_TAB;
    if (k == "enter") return VK_RETURN;
    if (k == "space") return VK_SPACE;
    if (k == "esc") return VK_ESCAPE;
    if (k == "down") return VK_DOWN;
    if (k == "up") return VK_UP;
    if (k.size() == 1) return static_cast<WORD>(VkKeyScanA(k[0]) & 0xFF);
    return 0;
}

BOOL CALLBACK printText(HWND h, LPARAM) {
    std::printf("%s\n--\n", textOf(h).c_str());
    return TRUE;
}

bool typeKeys(const std::string& seq) {
    if (!g_top) return fail("no window");
    SetForegroundWindow(g_top);
    Sleep(100);
    size_t start = 0;
    while (start < seq.size()) {
        size_t end = seq.find(' ', start);
        if (end == std::string::npos) end = seq.size();
        std::string chord = seq.substr(start, end - start);
        start = end + 1;
        if (chord.empty()) continue;
        std::vector<WORD> keys;
        size_t p = 0;
        while (p <= chord.size()) {
            size_t q = chord.find('+', p);
            if (q == std::string::npos) q = chord.size();
            WORD vk = vkOf(chord.substr(p, q - p));
            if (!vk) return fail("unknown key " + chord);
            keys.push_back(vk);
            p = q + 1;
        }
        for (WORD vk : keys) sendKey(vk, false);
        for (auto it = keys.rbegin(); it != keys.rend(); ++it) sendKey(*it, true);
        Sleep(150);
    }
    return true;
}

bool waitTop(const std::string& title, bool prefix, DWORD ms) {
    DWORD start = GetTickCount();
    for (;;) {
        Find f{title, prefix, nullptr};
        EnumWindows(findTop, reinterpret_cast<LPARAM>(&f));
        if (f.found) {
            g_top = g_win = f.found;
            return true;
        }
        if (GetTickCount() - start > ms) return fail("no window \"" + title + "\"");
        Sleep(20);
    }
}

bool run(const std::vector<std::string>& a) {
    const std::string& c = a[0];
    auto arg = [&](size_t i) -> std::string { return i < a.size() ? a[i] : std::string(); };
    auto num = [&](size_t i, long dflt) -> long { return i < a.size() ? std::strtol(a[i].c_str(), nullptr, 0) : dflt; };
    if (c == "wait") return waitTop(arg(1), false, static_cast<DWORD>(num(2, 10000)));
    if (c == "wait-prefix") return waitTop(arg(1), true, static_cast<DWORD>(num(2, 10000)));
    if (c == "gone") {
        DWORD start = GetTickCount();
        while (g_top && IsWindow(g_top)) {
            if (GetTickCount() - start > static_cast<DWORD>(num(1, 10000))) return fail("window still there");
            Sleep(20);
        }
        return true;
    }
    if (c == "top") { g_win = g_top; return needWindow(); }
    if (c == "caption") {
        if (!needWindow()) return false;
        std::printf("%s\n", textOf(g_win).c_str());
        return true;
    }
    if (c == "texts") {
        if (!needWindow()) return false;
        EnumChildWindows(g_win, printText, 0);
        return true;
    }
    if (c == "child") {
        FindChild f{arg(1), arg(2), nullptr};
        EnumChildWindows(g_top, findChild, reinterpret_cast<LPARAM>(&f));
        if (!f.found) return fail("no child " + arg(1) + " \"" + arg(2) + "\"");
        g_win = f.found;
        return true;
    }
    if (c == "child-hidden") {
        FindChild f{arg(1), "", nullptr, true};
        EnumChildWindows(g_top, findChild, reinterpret_cast<LPARAM>(&f));
        if (!f.found) return fail("no hidden child " + arg(1));
        g_win = f.found;
        return true;
    }
    if (c == "child-at") {
        POINT p{static_cast<LONG>(num(1, 0)), static_cast<LONG>(num(2, 0))};
        HWND h = ChildWindowFromPointEx(g_top, p, CWP_SKIPINVISIBLE);
        while (h && h != g_top) {
            POINT q = p;
            MapWindowPoints(g_top, h, &q, 1);
            HWND inner = ChildWindowFromPointEx(h, q, CWP_SKIPINVISIBLE);
            if (!inner || inner == h) break;
            h = inner;
        }
        if (!h || h == g_top) return fail("no child there");
        g_win = h;
        return true;
    }
    if (c == "click") { if (!needWindow()) return false; PostMessageA(g_win, BM_CLICK, 0, 0); return true; }
    if (c == "close-box") {
        if (!needWindow()) return false;
        PostMessageA(g_win, WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
    }
    if (c == "close") { if (!needWindow()) return false; PostMessageA(g_win, WM_CLOSE, 0, 0); return true; }
    if (c == "menu") {
        UINT id = 0;
        if (!g_top || !menuCommand(GetMenu(g_top), arg(1), id)) return fail("no menu entry " + arg(1));
        PostMessageA(g_top, WM_COMMAND, MAKEWPARAM(id, 0), 0);
        return true;
    }
    if (c == "count") {
        if (!needWindow()) return false;
        std::printf("%ld\n", static_cast<long>(SendMessageW(g_win, LB_GETCOUNT, 0, 0)));
        return true;
    }
    if (c == "items") {
        if (!needWindow()) return false;
        char cls[64];
        GetClassNameA(g_win, cls, sizeof cls);
        bool combo = _stricmp(cls, "ComboBox") == 0;
        // The UTF-16 messages: the ANSI ones come back cut across processes under Wine.
        LRESULT n = SendMessageW(g_win, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            wchar_t buf[1024] = {};
            SendMessageW(g_win, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
            std::printf("%s\n", narrow(buf).c_str());
        }
        return true;
    }
    if (c == "selected") {
        if (!needWindow()) return false;
        LRESULT n = SendMessageW(g_win, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            if (SendMessageW(g_win, LB_GETSEL, static_cast<WPARAM>(i), 0) <= 0) continue;
            wchar_t buf[1024] = {};
            SendMessageW(g_win, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
            std::printf("%s\n", narrow(buf).c_str());
        }
        return true;
    }
    if (c == "set-text") {
        if (!needWindow()) return false;
        const std::string t = arg(1);
        std::wstring w(t.size() + 1, L'\0');
        const int n = MultiByteToWideChar(CP_ACP, 0, t.c_str(), -1, &w[0], static_cast<int>(w.size()));
        w.resize(n > 0 ? static_cast<std::size_t>(n - 1) : 0);
        SendMessageW(g_win, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(w.c_str()));
        return true;
    }
    if (c == "rect") {
        if (!needWindow()) return false;
        RECT r;
        GetWindowRect(g_win, &r);
        if (GetParent(g_win)) MapWindowPoints(HWND_DESKTOP, GetParent(g_win), reinterpret_cast<POINT*>(&r), 2);
        std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
        return true;
    }
    if (c == "screen-rect") {
        if (!needWindow()) return false;
        RECT r;
        GetWindowRect(g_win, &r);
        std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
        return true;
    }
    if (c == "select") {
        if (!needWindow()) return false;
        const bool multi = (GetWindowLongA(g_win, GWL_STYLE) & (LBS_EXTENDEDSEL | LBS_MULTIPLESEL)) != 0;
        const bool all = arg(1) == "all";
        if (all && !multi) return fail("select all needs a multiple-selection list");
        const LRESULT index = all ? -1 : num(1, 0);
        const LRESULT r = multi ? SendMessageW(g_win, LB_SETSEL, TRUE, index)
                                : SendMessageW(g_win, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
        if (r == LB_ERR) return fail("no item " + arg(1));
        const int id = GetDlgCtrlID(g_win);
        PostMessageA(GetParent(g_win), WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), reinterpret_cast<LPARAM>(g_win));
        return true;
    }
    if (c == "enabled") { if (!needWindow()) return false; std::printf("%d\n", IsWindowEnabled(g_win) ? 1 : 0); return true; }
    if (c == "checked") {
        if (!needWindow()) return false;
        std::printf("%d\n", SendMessageA(g_win, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0);
        return true;
    }
    if (c == "key") {
        if (!needWindow()) return false;
        PostMessageA(g_win, WM_KEYDOWN, static_cast<WPARAM>(num(1, 0)), 1);
        PostMessageA(g_win, WM_KEYUP, static_cast<WPARAM>(num(1, 0)), 0xC0000001);
        return true;
    }
    if (c == "keys") return typeKeys(arg(1));
    if (c == "menu-keys") {
        if (!g_top || arg(1).size() != 1 || arg(2).size() != 1) return fail("menu-keys needs a window and two letters");
        PostMessageA(g_top, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(arg(1)[0]));
        // The letter must reach the menu's own loop: on a loaded machine the menu may take
        // seconds to open, and a letter posted before it goes to the window instead.
        if (!waitForOpenMenu(g_top, 15000)) return fail("the menu did not open");
        PostMessageA(g_top, WM_CHAR, static_cast<WPARAM>(arg(2)[0]), 1);
        return true;
    }
    if (c == "modules") {
        if (!g_top) return fail("no window");
        DWORD pid = 0;
        GetWindowThreadProcessId(g_top, &pid);
        HANDLE p = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
        if (!p) return fail("cannot open the process");
        HMODULE modules[1024];
        DWORD bytes = 0;
        const bool ok = EnumProcessModules(p, modules, sizeof modules, &bytes) != 0;
        for (DWORD i = 0; ok && i < bytes / sizeof(HMODULE) && i < 1024; ++i) {
            char name[MAX_PATH] = {};
            if (!GetModuleBaseNameA(p, modules[i], name, sizeof name)) continue;
            for (char* q = name; *q; ++q) *q = static_cast<char>(std::tolower(static_cast<unsigned char>(*q)));
            std::printf("%s\n", name);
        }
        CloseHandle(p);
        return ok || fail("cannot list the process's libraries");
    }
    if (c == "hold") {
        // Opened with no sharing at all, as a program that has the file in use would.
        HANDLE f = CreateFileA(arg(1).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (f == INVALID_HANDLE_VALUE) return fail("cannot open " + arg(1));
        std::printf("held\n");
        std::fflush(stdout);
        for (int i = 0; i < 120000 / 50 && GetFileAttributesA(arg(2).c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(50);
        CloseHandle(f);
        return true;
    }
    if (c == "sleep") { Sleep(static_cast<DWORD>(num(1, 100))); return true; }
    if (c == "version") return printVersion(arg(1));
    if (c == "icon") return printIcon(arg(1), arg(2));
    return fail("unknown command " + c);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> cmd;
    for (int i = 1; i <= argc; ++i) {
        if (i == argc || std::string(argv[i]) == ":") {
            if (!cmd.empty() && !run(cmd)) return 2;
            std::fflush(stdout);
            cmd.clear();
        } else {
            cmd.push_back(argv[i]);
        }
    }
    return 0;
}
