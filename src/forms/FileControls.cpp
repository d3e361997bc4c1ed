#include "forms/FileControls.h"

#include "forms/Form.h"

#include <algorithm>
#include <cctype>

namespace forms {

std::string currentDirectory() {
    char buf[MAX_PATH + 1];
    DWORD n = GetCurrentDirectoryA(sizeof buf, buf);
    if (n == 0 || n > MAX_PATH) return {};
    return std::string(buf, n);
}

static char lowerDrive(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// ---------------------------------------------------------------- drive box

TDriveComboBox::TDriveComboBox(Control& parent, const Look& look) {
    build(parent, look, ComboOptions{}, 0);
    std::string cwd = currentDirectory();
    if (!cwd.empty()) drive_ = lowerDrive(cwd[0]);
    Refresh();
    if (Form* f = OwnerForm()) f->AtFirstShow([this] { dispatch(OnChange, this); });
}

void TDriveComboBox::Refresh() {
    Clear();
    DWORD mask = GetLogicalDrives();
    int chosen = -1;
    for (int i = 0; i < 26; ++i) {
        if (!(mask & (1u << i))) continue;
        char letter = static_cast<char>('a' + i);
        std::string item{letter, ':'};
        int at = Add(item);
        if (letter == drive_) chosen = at;
    }
    SetItemIndex(chosen);
}

void TDriveComboBox::SetDrive(char letter) {
    letter = lowerDrive(letter);
    if (letter == drive_) return;
    drive_ = letter;
    for (int i = 0; i < Count(); ++i)
        if (!Item(i).empty() && Item(i)[0] == letter) SetItemIndex(i);
    dispatch(OnChange, this);
}

bool TDriveComboBox::reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    if (msg == WM_COMMAND && HIWORD(wp) == CBN_SELCHANGE) {
        int i = ItemIndex();
        if (i >= 0) SetDrive(Item(i)[0]);
        result = 0;
        return true;
    }
    return ComboBox::reflect(msg, wp, lp, result);
}

// ---------------------------------------------------------------- directory list

TDirectoryListBox::TDirectoryListBox(Control& parent, const Look& look, int itemHeight)
    : ListBox(ListOptions{false, false, itemHeight, {}}) {
    build(parent, look, 0);
    dir_ = currentDirectory();
    fill();
}

void TDirectoryListBox::fill() {
    Clear();
    if (dir_.size() < 2) return;
    std::string root = dir_.substr(0, 2) + "\\";
    Add(root);
    std::string rest = dir_.size() > 3 ? dir_.substr(3) : "";
    size_t start = 0;
    while (start < rest.size()) {
        size_t end = rest.find('\\', start);
        if (end == std::string::npos) end = rest.size();
        Add(rest.substr(start, end - start));
        start = end + 1;
    }
    openIndex_ = Count() - 1;
    std::string pattern = dir_ + (dir_.back() == '\\' ? "" : "\\") + "*.*";
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(pattern.c_str(), &fd);
    std::vector<std::string> subs;
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string n = fd.cFileName;
            if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && n != "." && n != "..") subs.push_back(n);
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    std::sort(subs.begin(), subs.end());
    for (auto& s : subs) Add(s);
    SetItemIndex(openIndex_);
}

void TDirectoryListBox::SetDirectory(const std::string& dir) {
    if (dir == dir_) return;
    dir_ = dir;
    fill();
    dispatch(OnChange, this);
}

// ---------------------------------------------------------------- file list

TFileListBox::TFileListBox(Control& parent, const Look& look, const std::string& mask, int itemHeight)
    : ListBox(ListOptions{true, true, itemHeight, {}}), mask_(mask) {
    build(parent, look, 0);
    if (Form* f = OwnerForm()) {
        f->AtFirstShow([this] {
            dir_ = currentDirectory();
            Update();
        });
    }
}

void TFileListBox::SetMask(const std::string& mask) {
    mask_ = mask;
    Update();
}

void TFileListBox::SetDirectory(const std::string& dir) {
    dir_ = dir;
    Update();
}

void TFileListBox::Update() {
    Clear();
    std::string pattern = dir_ + (!dir_.empty() && dir_.back() == '\\' ? "" : "\\") + mask_;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(pattern.c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) Add(fd.cFileName);
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    dispatch(OnChange, this);
}

bool TFileListBox::reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    if (msg == WM_COMMAND && HIWORD(wp) == LBN_SELCHANGE) {
        dispatch(OnChange, this);
        result = 0;
        return true;
    }
    return ListBox::reflect(msg, wp, lp, result);
}

// ---------------------------------------------------------------- filter box

TFilterComboBox::TFilterComboBox(Control& parent, const Look& look, const std::string& filter) {
    build(parent, look, ComboOptions{}, 0);
    size_t start = 0;
    std::vector<std::string> parts;
    while (start <= filter.size()) {
        size_t end = filter.find('|', start);
        if (end == std::string::npos) end = filter.size();
        parts.push_back(filter.substr(start, end - start));
        start = end + 1;
    }
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        Add(parts[i]);
        masks_.push_back(parts[i + 1]);
    }
    SetItemIndex(0);
}

std::string TFilterComboBox::Mask() const {
    int i = ItemIndex();
    return i >= 0 && i < static_cast<int>(masks_.size()) ? masks_[static_cast<size_t>(i)] : "*.*";
}

} // namespace forms
