// A bare Win32 program that makes the same windows as the program's main
// window, and nothing else: the tree window_tree wrote down (classes, styles,
// ids, places, texts, list items, menu bar), one font, default window
// procedures, no drawing of its own. Its first paint is what those windows
// alone cost under Wine: a floor for any program that shows them. The tree is
// read from bare_windows.txt beside the executable.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Goes to the class of a window without a parent, so that its end also ends the message loop.
// Child classes registered here get DefWindowProcW instead, and destroying one of their windows
// posts no quit.
LRESULT CALLBACK mainProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(h, m, w, l);
}

// Converts UTF-8 in two calls, the first to measure and the second to fill. The length is passed
// explicitly, so no terminator is counted in n. Empty input returns early because
// MultiByteToWideChar rejects a length of 0.
std::wstring wide(const std::string& s) {
    if (s.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), &w[0], n);
    return w;
}

// Splits at tabs and keeps empty fields, so "I", a tab and a line end give "I" and "". The result
// has at least one field even for a blank line, which is why callers may read f[0] unchecked.
std::vector<std::string> fields(std::string line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    std::vector<std::string> f;
    std::size_t at = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', at);
        f.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
        if (tab == std::string::npos) return f;
        at = tab + 1;
    }
}

// A class the system does not know (the program's own) gets the default procedure.
void ensureClass(const std::wstring& name, HINSTANCE inst, WNDPROC proc) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // The first lookup finds system classes, the second those already registered for this program.
    // A class name used by several windows is therefore registered once, and the first window
    // naming it settles its procedure.
    if (GetClassInfoExW(nullptr, name.c_str(), &wc) || GetClassInfoExW(inst, name.c_str(), &wc)) return;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = proc;
    wc.hInstance = inst;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = name.c_str();
    RegisterClassExW(&wc);
}

struct MenuLine {
    int depth;
    bool separator;
    std::wstring text;
};

// The menu bar as written down: an item followed by deeper ones opens them.
void buildMenu(HMENU into, const std::vector<MenuLine>& lines, std::size_t& at, int depth) {
    // The position is shared with the nested calls: each consumes the lines of its own depth and
    // leaves it at the first line of another. Depths 0, 1, 1, 0 give a popup with two items, then
    // a second item on the bar. Depth must rise one step at a time, as a deeper jump matches no
    // level.
    while (at < lines.size() && lines[at].depth == depth) {
        const MenuLine& m = lines[at++];
        if (m.separator) {
            AppendMenuW(into, MF_SEPARATOR, 0, nullptr);
        } else if (at < lines.size() && lines[at].depth > depth) {
            HMENU pop = CreatePopupMenu();
            buildMenu(pop, lines, at, depth + 1);
            AppendMenuW(into, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(pop), m.text.c_str());
        } else {
            // The position has already moved past this item, so the first line would get id 101.
            // It only grows, which keeps the ids distinct across all levels.
            AppendMenuW(into, MF_STRING, 100 + at, m.text.c_str());
        }
    }
}

} // namespace

int WINAPI WinMain(HINSTANCE inst, HINSTANCE, LPSTR, int) {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string treePath = path;
    // Cuts the last four characters, so bare_windows.exe becomes bare_windows.txt; the executable
    // needs a three-letter extension.
    treePath = treePath.substr(0, treePath.size() - 4) + ".txt";
    std::FILE* in = std::fopen(treePath.c_str(), "r");
    if (!in) return 1;
    std::vector<std::vector<std::string>> tree;
    std::vector<MenuLine> menuLines;
    char line[8192];
    while (std::fgets(line, sizeof line, in)) {
        tree.push_back(fields(line));
        const std::vector<std::string>& f = tree.back();
        // Menu lines are gathered in this first pass because the finished bar has to be handed to
        // CreateWindowExW with the main window.
        if (f[0] == "M" && f.size() >= 4)
            menuLines.push_back({std::atoi(f[1].c_str()), std::atoi(f[2].c_str()) != 0, wide(f[3])});
    }
    std::fclose(in);
    HMENU bar = nullptr;
    if (!menuLines.empty()) {
        bar = CreateMenu();
        std::size_t at = 0;
        buildMenu(bar, menuLines, at, 0);
    }
    // A negative height asks for characters 11 units high, not for a cell of that height.
    HFONT font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"MS Sans Serif");
    std::vector<HWND> made;
    HWND last = nullptr;
    bool lastIsCombo = false;
    for (const std::vector<std::string>& f : tree) {
        // The fields after the tag are parent index, style and extended style in hexadecimal, id,
        // x, y, width, height, class and text. A parent below 0 marks a top-level window.
        if (f[0] == "W" && f.size() >= 11) {
            const int parent = std::atoi(f[1].c_str());
            DWORD style = std::strtoul(f[2].c_str(), nullptr, 16);
            const DWORD exStyle = std::strtoul(f[3].c_str(), nullptr, 16);
            const int id = std::atoi(f[4].c_str());
            const int x = std::atoi(f[5].c_str()), y = std::atoi(f[6].c_str());
            const int w = std::atoi(f[7].c_str()), h = std::atoi(f[8].c_str());
            const std::wstring cls = wide(f[9]), text = wide(f[10]);
            const bool combo = _wcsicmp(cls.c_str(), L"ComboBox") == 0;
            const bool list = combo || _wcsicmp(cls.c_str(), L"ListBox") == 0;
            if (parent < 0) style &= ~WS_VISIBLE;  // shown below, as the bare window is
            ensureClass(cls, inst, parent < 0 ? mainProc : DefWindowProcW);
            // CreateWindowExW takes one argument for both uses: a menu handle for a top-level
            // window, a control id for a child.
            HMENU menuOrId = parent < 0 ? bar : reinterpret_cast<HMENU>(static_cast<INT_PTR>(id));
            // A parent index counts the windows made so far, so a parent's line must come before
            // its children's; at() throws for an index not yet filled.
            HWND hw = CreateWindowExW(exStyle, cls.c_str(), list ? L"" : text.c_str(), style, x, y, w, h,
                                      parent < 0 ? nullptr : made.at(static_cast<std::size_t>(parent)), menuOrId, inst,
                                      nullptr);
            if (!hw) return 1;
            if (parent >= 0) SendMessageW(hw, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
            made.push_back(hw);
            last = hw;
            lastIsCombo = combo;
        } else if (f[0] == "I" && last) {
            const std::wstring item = wide(f.size() > 1 ? f[1] : std::string());
            SendMessageW(last, lastIsCombo ? CB_ADDSTRING : LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        }
    }
    if (made.empty()) return 1;
    // The first window is shown only now, when its children and their items exist, so its first
    // paint meets the whole tree.
    ShowWindow(made[0], SW_SHOW);
    UpdateWindow(made[0]);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
