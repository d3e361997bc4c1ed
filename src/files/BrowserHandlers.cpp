// The source browser and the batch list: the drive box, directory list, filter box and
// file list follow one another through these handlers, and "Add to list" / "Remove from
// list" keep files2 (names) and Compfiles (full paths) paired.
#include "app/Main.h"

#include <windows.h>

#include <string>
#include <vector>

#include "files/BatchList.h"
#include "files/DriveSwitch.h"

namespace {

// The indices of the selected entries of a multiple-selection list, in order, in one call.
std::vector<int> selectedIndices(const forms::ListBox& list) {
    const int n = list.SelCount();
    std::vector<int> out(static_cast<std::size_t>(n > 0 ? n : 0));
    if (n > 0) {
        const LRESULT got = SendMessageA(list.Handle(), LB_GETSELITEMS, static_cast<WPARAM>(n),
                                         reinterpret_cast<LPARAM>(out.data()));
        out.resize(static_cast<std::size_t>(got > 0 ? got : 0));
    }
    return out;
}

// Appends texts at the end of a list box without a repaint per line.
void appendAll(forms::ListBox& list, const std::vector<std::string>& texts) {
    if (texts.empty()) return;
    HWND h = list.Handle();
    SendMessageA(h, WM_SETREDRAW, FALSE, 0);
    for (const std::string& t : texts)
        SendMessageA(h, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(t.c_str()));
    SendMessageA(h, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(h, nullptr, TRUE);
}

// Puts new contents into a list box in one go, keeping its scroll place where it can.
// Deleting many entries one by one costs a shift of the rest each time; one rebuild is
// linear.
void replaceAll(forms::ListBox& list, const std::vector<std::string>& texts) {
    HWND h = list.Handle();
    const LRESULT top = SendMessageA(h, LB_GETTOPINDEX, 0, 0);
    SendMessageA(h, WM_SETREDRAW, FALSE, 0);
    SendMessageA(h, LB_RESETCONTENT, 0, 0);
    std::size_t bytes = 0;
    for (const std::string& t : texts) bytes += t.size() + 1;
    SendMessageA(h, LB_INITSTORAGE, texts.size(), static_cast<LPARAM>(bytes));
    for (const std::string& t : texts)
        SendMessageA(h, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(t.c_str()));
    if (top > 0 && !texts.empty()) {
        const WPARAM last = static_cast<WPARAM>(texts.size() - 1);
        SendMessageA(h, LB_SETTOPINDEX, static_cast<WPARAM>(top) < last ? static_cast<WPARAM>(top) : last, 0);
    }
    SendMessageA(h, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(h, nullptr, TRUE);
}

} // namespace

void TInstalize::DriveChange(Component*) {
    files::SwitchDrive(Drive, Dir);
}

void TInstalize::DirChange(Component*) {
    Files.SetFileName(Dir.Directory());
}

void TInstalize::FilterChange(Component*) {
    Files.SetMask(Filter.Mask());
}

void TInstalize::AddClick(Component*) {
    // The number of entries is taken once, at the start.
    const int count = Files.Count();
    std::vector<std::string> chosen;
    for (int i : selectedIndices(Files))
        if (i < count) chosen.push_back(Files.Item(i));
    const std::vector<files::BatchEntry> add = files::EntriesToAdd(chosen, Dir.Directory());
    std::vector<std::string> names, paths;
    names.reserve(add.size());
    paths.reserve(add.size());
    for (const files::BatchEntry& e : add) {
        names.push_back(e.name);
        paths.push_back(e.path);
    }
    appendAll(files2, names);
    appendAll(Compfiles, paths);
    // Reading the entries again drops the selection and reports the change.
    Files.Update();
}

void TInstalize::RemoveClick(Component*) {
    if (files2.Count() == 0) return;
    const std::vector<int> selected = selectedIndices(files2);
    if (selected.empty()) return;
    files::BatchList batch;
    batch.names = files2.Items();
    batch.paths = Compfiles.Items();
    batch.RemoveSelected(selected);
    replaceAll(Compfiles, batch.paths);
    replaceAll(files2, batch.names);
}
