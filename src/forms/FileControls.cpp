/*
 * Fills a drive box, a directory list, a file list and a filter box from the system and turns the
 * user's choices into OnChange reports. A path given to one of the lists is made absolute and
 * normalized, made the process's current directory, read, and put into the window through
 * ListDirect. That current directory is shared by the whole process, so the list opened last
 * decides it. The boxes and the directory list keep vectors parallel to their lines, and these
 * must be rebuilt together with the lines because an index from the window is looked up in them.
 */
#include "forms/FileControls.h"

#include "forms/DirReader.h"
#include "forms/Errors.h"
#include "forms/FileNames.h"
#include "forms/Form.h"
#include "forms/WideText.h"

namespace forms {

std::string currentDirectory() {
    std::string buf(MAX_PATH, '\0');
    // On success the call returns the length without the terminator, but when the buffer is too
    // small it returns the size needed with it. So n below buf.size() means the text fitted: 259
    // characters fit the first buffer, while 300 return 301 and take the second call. A failure
    // returns 0 and gives an empty string.
    DWORD n = GetCurrentDirectoryA(static_cast<DWORD>(buf.size()), &buf[0]);
    if (n >= buf.size()) {
        buf.assign(n + 1, '\0');
        n = GetCurrentDirectoryA(static_cast<DWORD>(buf.size()), &buf[0]);
    }
    buf.resize(n);
    return buf;
}

namespace {

// The absolute form of `path` as the system resolves it ("d:" gives the directory the
// system keeps for drive D, normally its root).
std::string fullPath(const std::string& path) {
    std::string buf(MAX_PATH, '\0');
    DWORD n = GetFullPathNameA(path.c_str(), static_cast<DWORD>(buf.size()), &buf[0], nullptr);
    if (n >= buf.size()) {
        buf.assign(n + 1, '\0');
        n = GetFullPathNameA(path.c_str(), static_cast<DWORD>(buf.size()), &buf[0], nullptr);
    }
    // When the system cannot resolve the path it is handed on unchanged, and changeDirectory then
    // reports the error.
    if (n == 0) return path;
    buf.resize(n);
    return buf;
}

void changeDirectory(const std::string& dir) {
    if (!SetCurrentDirectoryA(dir.c_str())) throw EInOutError(static_cast<int>(GetLastError()));
}

// Compares without regard to case for A to Z only; names that differ in the case of an accented
// letter count as different directories. Both paths should be normalized first, since a trailing
// "\" alone makes the sizes differ.
bool sameDirectory(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerDriveLetter(a[i]) != LowerDriveLetter(b[i])) return false;
    return true;
}

// The focused line, which in a multiple-selection list need not be a selected one.
int caretIndex(HWND h) { return static_cast<int>(SendMessageA(h, LB_GETCARETINDEX, 0, 0)); }

} // namespace

// ---------------------------------------------------------------- ListDirect

ListDirect::ListDirect(HWND list)
    : h_(list), proc_(reinterpret_cast<WNDPROC>(GetClassLongPtrA(list, GCLP_WNDPROC))) {}

// Calls the window class's procedure directly, so these messages skip any procedure set on this
// one window and the message dispatch of SendMessage.
LRESULT ListDirect::send(UINT msg, WPARAM wp, LPARAM lp) const {
    return CallWindowProcA(proc_, h_, msg, wp, lp);
}

int ListDirect::count() const { return static_cast<int>(send(LB_GETCOUNT)); }

std::string ListDirect::text(int index) const {
    // LB_GETTEXTLEN gives LB_ERR, which is negative, for an index outside the list; that becomes
    // an EListError here. The buffer has one character more than the length because LB_GETTEXT
    // also writes a terminator, which the last resize cuts off.
    const LRESULT n = send(LB_GETTEXTLEN, static_cast<WPARAM>(index));
    if (n < 0) throw EListError(index);
    std::string s(static_cast<std::size_t>(n) + 1, '\0');
    const LRESULT got = send(LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&s[0]));
    s.resize(static_cast<std::size_t>(got < 0 ? 0 : got));
    return s;
}

std::vector<std::string> ListDirect::texts() const {
    const int n = count();
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) out.push_back(text(i));
    return out;
}

std::vector<int> ListDirect::selected() const {
    // A single-selection list answers LB_ERR here, so it gives an empty result just as a list with
    // nothing selected does.
    const LRESULT n = send(LB_GETSELCOUNT);
    if (n <= 0) return {};
    std::vector<int> out(static_cast<std::size_t>(n));
    const LRESULT got = send(LB_GETSELITEMS, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(out.data()));
    out.resize(static_cast<std::size_t>(got > 0 ? got : 0));
    return out;
}

void ListDirect::replace(const std::vector<std::string>& items) const {
    // The scroll position has to be read before LB_RESETCONTENT, which loses it together with the
    // selection. The selection is not restored; a caller that wants one sets it afterwards.
    const LRESULT top = send(LB_GETTOPINDEX);
    send(WM_SETREDRAW, FALSE);
    send(LB_RESETCONTENT);
    std::size_t bytes = 0;
    // The storage hint counts a terminator for each string: "a.txt" and "bc" make 6 + 3 = 9 bytes.
    for (const std::string& s : items) bytes += s.size() + 1;
    send(LB_INITSTORAGE, items.size(), static_cast<LPARAM>(bytes));
    for (const std::string& s : items)
        send(LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(s.c_str()));
    if (top > 0 && !items.empty()) {
        const WPARAM last = static_cast<WPARAM>(items.size() - 1);
        send(LB_SETTOPINDEX, static_cast<WPARAM>(top) < last ? static_cast<WPARAM>(top) : last);
    }
    send(WM_SETREDRAW, TRUE);
    // Nothing was painted while redrawing was off, so the whole list is marked for painting once
    // it is on again.
    InvalidateRect(h_, nullptr, TRUE);
}

// Adds at the end and leaves the present lines and their selection alone. An empty vector returns
// early and saves a needless repaint.
void ListDirect::append(const std::vector<std::string>& items) const {
    if (items.empty()) return;
    send(WM_SETREDRAW, FALSE);
    for (const std::string& s : items)
        send(LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(s.c_str()));
    send(WM_SETREDRAW, TRUE);
    InvalidateRect(h_, nullptr, TRUE);
}

// ---------------------------------------------------------------- TDriveComboBox

TDriveComboBox::TDriveComboBox(Control& parent, const Look& look) {
    ComboOptions opt;
    opt.dropDownList = true;
    const std::string cwd = currentDirectory();
    // Set before build, whose callback Refresh looks for this letter among the drives to select
    // its line.
    drive_ = cwd.empty() ? 0 : LowerDriveLetter(cwd[0]);
    build(parent, look, opt, 0, [this] { Refresh(); });
    // The report when its window is made: once, at the form's first showing.
    if (Form* f = OwnerForm()) f->AtFirstShow([this] { dispatch(OnChange, this); });
}

void TDriveComboBox::Refresh() {
    const DWORD mask = GetLogicalDrives();
    letters_.clear();
    std::vector<std::string> lines;
    for (int i = 0; i < 26; ++i) {
        // Bit 0 of the mask is drive A, so a mask of 0x0C (bits 2 and 3) gives the lines "c:" and
        // "d:". letters_ gets its entry in the same step, which keeps line i and letters_[i] the
        // same drive.
        if (!(mask & (1u << i))) continue;
        const char letter = static_cast<char>('a' + i);
        letters_.push_back(letter);
        lines.push_back(std::string(1, letter) + ":");
    }
    SendMessageA(hwnd_, CB_RESETCONTENT, 0, 0);
    for (const std::string& s : lines)
        SendMessageA(hwnd_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
    // Resetting the content dropped the selection. drive_ itself stays as it was, even when that
    // drive has gone, and no change is reported.
    selectDriveLine();
}

// A drive that is not in the list leaves line at -1, which clears the selection. CB_SETCURSEL
// sends no CBN_SELCHANGE, so this does not come back through reflect.
void TDriveComboBox::selectDriveLine() {
    int line = -1;
    for (std::size_t i = 0; i < letters_.size(); ++i)
        if (letters_[i] == drive_) line = static_cast<int>(i);
    SendMessageA(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(line), 0);
}

void TDriveComboBox::SetDrive(char letter) {
    // Lowered before the comparison, so 'D' while 'd' is set does nothing. The new letter and its
    // line are in place before OnChange runs, and a handler can read them.
    const char l = LowerDriveLetter(letter);
    if (l == drive_) return;
    drive_ = l;
    selectDriveLine();
    dispatch(OnChange, this);
}

bool TDriveComboBox::reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    if (msg == WM_COMMAND && HIWORD(wp) == CBN_SELCHANGE) {
        const int line = static_cast<int>(SendMessageA(hwnd_, CB_GETCURSEL, 0, 0));
        if (line >= 0 && line < static_cast<int>(letters_.size())) {
            // Copied out of letters_, so the choice stays valid if a handler calls Refresh and
            // rebuilds the vector.
            const char chosen = letters_[static_cast<std::size_t>(line)];
            // Setting the drive reports when it is another one; the choice then reports
            // on its own.
            guarded([&] {
                SetDrive(chosen);
                dispatch(OnChange, this);
            });
        }
        result = 0;
        return true;
    }
    return ComboBox::reflect(msg, wp, lp, result);
}

// ---------------------------------------------------------------- TDirectoryListBox

namespace {
ListOptions dirListOptions(int itemHeight) {
    ListOptions o;
    o.multiSelect = false;
    // The lines must stay in the order they are given, path first and subdirectories after, since
    // paths_ and levels_ are looked up by line number.
    o.sorted = false;
    o.itemHeight = itemHeight;
    return o;
}
} // namespace

TDirectoryListBox::TDirectoryListBox(Control& parent, const Look& look, int itemHeight)
    : ListBox(dirListOptions(itemHeight)) {
    // The current directory is captured now, at construction, because another control may move it
    // before the callback runs. LBS_HASSTRINGS makes the owner-drawn list keep its texts, which
    // draw reads back. The first filling ignores open's result and so reports nothing.
    build(parent, look, LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY, [this, cwd = currentDirectory()] {
        open(cwd, true);
    });
}

char TDirectoryListBox::Drive() const {
    return directory_.empty() ? 0 : LowerDriveLetter(directory_[0]);
}

// Returns whether the directory became another one, and leaves reporting to the caller; with force
// the same directory is read again. The directory is entered and read before any member changes,
// so an exception leaves the old lines, paths and directory_ in place. `dir` may refer to an
// element of paths_, as it does from OpenLine, and must not be used after paths_.clear().
bool TDirectoryListBox::open(const std::string& dir, bool force) {
    const std::string full = NormalizeDirectory(fullPath(dir));
    const bool changed = !sameDirectory(full, directory_);
    if (!changed && !force) return false;
    changeDirectory(full);
    const std::vector<std::string> subs = ReadSubdirectories(full);
    const std::vector<DirLine> lines = DirectoryLines(full, subs);
    if (changed) directory_ = full;
    std::vector<std::string> texts;
    texts.reserve(lines.size());
    paths_.clear();
    levels_.clear();
    for (const DirLine& l : lines) {
        texts.push_back(l.text);
        paths_.push_back(l.path);
        levels_.push_back(l.level);
    }
    // For "C:\A\B" with a subdirectory X the lines are "C:\", A, B and X at levels 0 to 3, and the
    // open line is 2.
    openLine_ = static_cast<int>(OpenLineIndex(full));
    ListDirect(hwnd_).replace(texts);
    SendMessageA(hwnd_, LB_SETCURSEL, static_cast<WPARAM>(openLine_), 0);
    return changed;
}

void TDirectoryListBox::SetDirectory(const std::string& dir) {
    if (open(dir, false)) dispatch(OnChange, this);
}

void TDirectoryListBox::SetDrive(char letter) {
    if (LowerDriveLetter(letter) == Drive()) return;
    // A drive letter with only a colon resolves to the directory the system keeps for that drive,
    // so this need not open the root.
    SetDirectory(fullPath(std::string(1, letter) + ":"));
}

void TDirectoryListBox::OpenLine(int index) {
    // LB_GETCURSEL gives -1 when no line is selected, and that is ignored here, whereas LinePath
    // throws for the same index. Opening the line that is already open reads it again without a
    // report.
    if (index < 0 || index >= static_cast<int>(paths_.size())) return;
    if (open(paths_[static_cast<std::size_t>(index)], true)) dispatch(OnChange, this);
}

std::string TDirectoryListBox::LinePath(int index) const {
    if (index < 0 || index >= static_cast<int>(paths_.size())) throw EListError(index);
    return paths_[static_cast<std::size_t>(index)];
}

// Picks up subdirectories made or removed meanwhile; the result is dropped, so OnChange does not
// fire.
void TDirectoryListBox::Update() { open(directory_, true); }

bool TDirectoryListBox::reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    if (msg == WM_COMMAND && HIWORD(wp) == LBN_DBLCLK) {
        const int line = static_cast<int>(SendMessageA(hwnd_, LB_GETCURSEL, 0, 0));
        guarded([&] { OpenLine(line); });
        result = 0;
        return true;
    }
    if (msg == WM_DRAWITEM) {
        draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
        result = TRUE;
        return true;
    }
    return ListBox::reflect(msg, wp, lp, result);
}

LRESULT TDirectoryListBox::wndProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_GETDLGCODE: {
        // Enter belongs to the list (it opens a line), not to the window's keyboard
        // navigation.
        LRESULT code = defaultProc(msg, wp, lp);
        // For this message wp holds the key being asked about, so only Enter is claimed and Tab
        // and the others keep their usual answer.
        if (wp == VK_RETURN) code |= DLGC_WANTALLKEYS;
        return code;
    }
    case WM_KEYDOWN:
        if (wp == VK_RETURN) {
            const int line = static_cast<int>(SendMessageA(hwnd_, LB_GETCURSEL, 0, 0));
            guarded([&] { OpenLine(line); });
            return 0;
        }
        break;
    case WM_CHAR:
        // The Enter already handled as WM_KEYDOWN also arrives as a character; it is swallowed so
        // that the list does not process it a second time.
        if (wp == '\r') return 0;
        break;
    default:
        break;
    }
    return ListBox::wndProc(msg, wp, lp);
}

void TDirectoryListBox::draw(const DRAWITEMSTRUCT& d) {
    // An empty list that has the focus asks for item -1, which has no line to draw.
    if (d.itemID == static_cast<UINT>(-1)) return;
    const bool highlighted = (d.itemState & ODS_SELECTED) != 0;
    const COLORREF back = highlighted ? GetSysColor(COLOR_HIGHLIGHT) : toRGB(BackColor());
    const COLORREF text = highlighted ? GetSysColor(COLOR_HIGHLIGHTTEXT) : toRGB(TextColor());
    HDC dc = d.hDC;
    RECT r = d.rcItem;
    HBRUSH bg = CreateSolidBrush(back);
    FillRect(dc, &r, bg);
    DeleteObject(bg);

    const int line = static_cast<int>(d.itemID);
    const int level = line < static_cast<int>(levels_.size()) ? levels_[static_cast<std::size_t>(line)] : 0;
    // Each level moves the line right by Scale(8). With a scale of 1 and r.left at 0, level 2 puts
    // the folder at 2 + 16 = 18 and the text at 34.
    const int x = r.left + Scale(2) + level * Scale(8);
    const int mid = (r.top + r.bottom) / 2;
    // A small folder: filled for the lines down to the open directory, hollow below it.
    RECT folder{x, mid - Scale(4), x + Scale(12), mid + Scale(4)};
    HBRUSH fb = CreateSolidBrush(text);
    if (line <= openLine_) FillRect(dc, &folder, fb);
    else FrameRect(dc, &folder, fb);
    DeleteObject(fb);

    // The line's text as UTF-16, so the name is drawn in its own characters whatever the font's
    // character set.
    const std::wstring name = ListItemText(hwnd_, static_cast<int>(d.itemID));
    SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, text);
    RECT tr{x + Scale(16), r.top, r.right, r.bottom};
    // DT_NOPREFIX keeps an "&" in a folder name as a character instead of underlining the next
    // one.
    DrawWideText(dc, name, &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    // Drawn last, because filling the background would wipe it out.
    if (d.itemState & ODS_FOCUS) DrawFocusRect(dc, &r);
}

// ---------------------------------------------------------------- TFileListBox

namespace {
ListOptions fileListOptions(int itemHeight) {
    ListOptions o;
    o.multiSelect = true;
    // A sorted list as the window description has it. The entries are put in already
    // sorted with LB_INSERTSTRING, which a sorted list box does not re-order.
    o.sorted = true;
    o.itemHeight = itemHeight;
    o.drawnText = true;
    return o;
}
} // namespace

TFileListBox::TFileListBox(Control& parent, const Look& look, const std::string& mask, int itemHeight)
    : ListBox(fileListOptions(itemHeight)), mask_(mask) {
    // Needed before build, since the callback reads this directory with mask_.
    directory_ = NormalizeDirectory(currentDirectory());
    build(parent, look, LBS_NOTIFY, [this] { read(); });
    // At the form's first showing it reads its directory and reports that as a change.
    if (Form* f = OwnerForm()) f->AtFirstShow([this] { guarded([this] { Update(); }); });
}

// Makes directory_ current and replaces the lines without a report. The names are read before
// replace empties the list, so when either step throws the old lines are still shown.
void TFileListBox::read() {
    changeDirectory(directory_);
    ListDirect(hwnd_).replace(ReadFileNames(directory_, mask_));
}

void TFileListBox::Update() {
    read();
    dispatch(OnChange, this);
}

void TFileListBox::SetDirectory(const std::string& dir) {
    const std::string full = NormalizeDirectory(fullPath(dir));
    if (sameDirectory(full, directory_)) return;
    // Kept so that a directory that cannot be entered or read leaves Directory naming the one
    // whose files are still listed.
    const std::string old = directory_;
    directory_ = full;
    try {
        read();
    } catch (...) {
        directory_ = old;
        throw;
    }
    // Outside the try block: an exception from a handler does not undo a change that has already
    // succeeded.
    dispatch(OnChange, this);
}

void TFileListBox::SetMask(const std::string& mask) {
    // An exact comparison, unlike the one for directories: "*.TXT" after "*.txt" reads the files
    // again and reports a change.
    if (mask == mask_) return;
    const std::string old = mask_;
    mask_ = mask;
    try {
        read();
    } catch (...) {
        mask_ = old;
        throw;
    }
    dispatch(OnChange, this);
}

std::string TFileListBox::FileName() const {
    const int caret = caretIndex(hwnd_);
    if (caret < 0 || caret >= Count()) return "";
    // The focused line may be unselected in this multiple-selection list, and then there is no
    // file name. LB_GETSEL is positive only for a selected line; 0 and LB_ERR both give an empty
    // string.
    if (SendMessageA(hwnd_, LB_GETSEL, static_cast<WPARAM>(caret), 0) <= 0) return "";
    return JoinPath(directory_, Item(caret));
}

void TFileListBox::SetFileName(const std::string& path) { SetDirectory(path); }

bool TFileListBox::reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    return ListBox::reflect(msg, wp, lp, result);
}

LRESULT TFileListBox::wndProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE: {
        // A move of the focused entry by the user, with the mouse or the keyboard.
        const int before = caretIndex(hwnd_);
        const LRESULT r = ListBox::wndProc(msg, wp, lp);
        // The list handles the input first, then the focused line is compared with the one before,
        // so switching the selection of the same line reports nothing here. hwnd_ is tested
        // because the window may be gone after the call.
        if (hwnd_ && caretIndex(hwnd_) != before) dispatch(OnChange, this);
        return r;
    }
    default:
        return ListBox::wndProc(msg, wp, lp);
    }
}

// ---------------------------------------------------------------- TFilterComboBox

TFilterComboBox::TFilterComboBox(Control& parent, const Look& look, const std::string& filter)
    : filter_(filter) {
    ComboOptions opt;
    opt.dropDownList = true;
    // Items and masks_ are filled in step: "Text|*.txt|All|*.*" gives the items Text and All, with
    // "*.txt" at index 0 and "*.*" at index 1.
    for (const FilterEntry& e : ParseFilter(filter)) {
        opt.items.push_back(e.description);
        masks_.push_back(e.mask);
    }
    // The first filter is chosen at start; an empty filter text yields no entries, and -1 then
    // leaves nothing chosen.
    build(parent, look, opt, 0, [this] { SetItemIndex(masks_.empty() ? -1 : 0); });
}

std::string TFilterComboBox::Mask() const {
    const int i = ItemIndex();
    // With nothing chosen the mask is empty, so a handler that passes it on to a file list has to
    // expect that.
    if (i < 0 || i >= static_cast<int>(masks_.size())) return "";
    return masks_[static_cast<std::size_t>(i)];
}

} // namespace forms
