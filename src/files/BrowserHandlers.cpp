// The source browser and the batch list: the drive box, directory list, filter box and
// file list follow one another through these handlers, and "Add to list", a drop of files
// and folders and "Remove from list" keep files2 (names) and Compfiles (full paths) paired.
#include "app/Main.h"

#include <string>
#include <vector>

#include "files/BatchList.h"
#include "files/DiskTreeReader.h"
#include "files/DriveSwitch.h"
#include "files/DropWalk.h"
#include "forms/Dialogs.h"
#include "forms/WorkAside.h"

namespace {

// Appends the entries to both lists in one go each.
void appendToBatch(TInstalize& w, const std::vector<files::BatchEntry>& add) {
    std::vector<std::string> names, paths;
    names.reserve(add.size());
    paths.reserve(add.size());
    for (const files::BatchEntry& e : add) {
        names.push_back(e.name);
        paths.push_back(e.path);
    }
    forms::ListDirect(w.files2.Handle()).append(names);
    forms::ListDirect(w.Compfiles.Handle()).append(paths);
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
    const forms::ListDirect files(Files.Handle());
    // The number of entries is taken once, at the start.
    const int count = files.count();
    std::vector<std::string> chosen;
    for (int i : files.selected())
        if (i < count) chosen.push_back(files.text(i));
    std::vector<std::string> tooLong;
    appendToBatch(*this, files::EntriesToAdd(chosen, Dir.Directory(), &tooLong));
    // Reading the entries again drops the selection and reports the change.
    Files.Update();
    if (!tooLong.empty()) forms::MessageDlg(files::TooLongMessage(tooLong), forms::MsgType::Error);
}

// The browser's folder and selection stay as they are. The folders are read aside, so
// that a large tree neither freezes the window nor keeps Esc from ending the drop, which
// then adds nothing.
void TInstalize::FormDropFiles(Component*, const std::vector<std::string>& Paths) {
    files::DropResult found;
    const bool read = forms::RunAside(*this, [&](const std::atomic<bool>& cancel) {
        files::DiskTreeReader disk;
        found = files::ReadDrop(Paths, disk, &cancel);
    });
    if (!read || found.cancelled) return;
    appendToBatch(*this, found.entries);
    const std::string passedOver = files::PassedOverMessage(found);
    if (!passedOver.empty()) forms::MessageDlg(passedOver, forms::MsgType::Error);
}

void TInstalize::RemoveClick(Component*) {
    const forms::ListDirect names(files2.Handle()), paths(Compfiles.Handle());
    if (names.count() == 0) return;
    const std::vector<int> selected = names.selected();
    if (selected.empty()) return;
    // One pass over the lists and one rebuild of each: deleting entries one by one
    // would shift the rest of the list each time.
    files::BatchList batch;
    batch.names = names.texts();
    batch.paths = paths.texts();
    batch.RemoveSelected(selected);
    paths.replace(batch.paths);
    names.replace(batch.names);
}
