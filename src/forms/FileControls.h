// The file controls: drive box, directory list, file list and filter box. They are not
// linked to one another; the windows that use them carry a change from one to the next
// in their change handlers.
//
// The directory list and the file list make their own directory the process's current
// directory whenever they change it or read their entries again. A failure of the file
// functions (a directory that has vanished) raises forms::EInOutError with the system's
// code; the list then keeps what it showed.
#pragma once
#include "forms/Controls.h"

#include <string>
#include <vector>

namespace forms {

// Bulk work on a list box: its messages go straight to the list box's own window
// procedure, past the layer's subclass. Under Wine every message through a comctl32
// subclass costs window-property look-ups in the server (a few hundred microseconds),
// which makes a loop over 10,000 entries take seconds; the direct call takes
// microseconds. Only for list messages the layer does not handle itself.
class ListDirect {
public:
    explicit ListDirect(HWND list);
    LRESULT send(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const;
    int count() const;
    std::string text(int index) const;
    std::vector<std::string> texts() const;
    // Indices of the selected entries of a multiple-selection list, ascending.
    std::vector<int> selected() const;
    // Replaces the entries (no repaint per line; the top line kept where it can be).
    void replace(const std::vector<std::string>& texts) const;
    // Appends entries at the end, never sorted in.
    void append(const std::vector<std::string>& texts) const;

private:
    HWND h_;
    WNDPROC proc_;
};

// The drives of the machine, one line each ("c:"), its drive letter kept in lower case.
// It reports a change (OnChange) whenever its drive is set to another drive, by code or
// by the user, and once when its form is first shown. A choice in its list by the user
// sets the drive (a change when it is another drive) and then reports once more.
class TDriveComboBox : public ComboBox {
public:
    TDriveComboBox(Control& parent, const Look& look);
    char Drive() const { return drive_; }
    void SetDrive(char letter);
    // Reads the machine's drives again (the chosen one stays chosen).
    void Refresh();

protected:
    bool reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

private:
    void selectDriveLine();
    std::vector<char> letters_;   // one per line
    char drive_ = 0;
};

// The directory tree down to one open directory: the root of its drive, one line per
// directory down to the open one, then the open directory's subdirectories. A
// double-click on a line, or Enter, opens the highlighted line; a single click only
// moves the highlight. Directory ends in "\" only at a drive root.
class TDirectoryListBox : public ListBox {
public:
    TDirectoryListBox(Control& parent, const Look& look, int itemHeight = 16);

    const std::string& Directory() const { return directory_; }
    // Opens `dir` (made absolute) when it is another directory: makes it the current
    // directory, reads its subdirectories, and reports the change. Same directory: nothing.
    void SetDirectory(const std::string& dir);
    // The letter of the open directory's drive, in lower case.
    char Drive() const;
    // Another drive than the open one (compared without regard to case): opens the
    // directory the system resolves for "x:". The same drive: nothing.
    void SetDrive(char letter);
    // Opens the directory of line `index` (as a double-click on it would).
    void OpenLine(int index);
    // The full path that opening line `index` gives.
    std::string LinePath(int index) const;
    // Reads the subdirectories again and makes the directory current.
    void Update();

    Notify OnChange;

protected:
    bool reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    LRESULT wndProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    // Makes `dir` current and shows its lines; true when Directory changed.
    bool open(const std::string& dir, bool force);
    void draw(const DRAWITEMSTRUCT& d);
    std::string directory_;
    std::vector<std::string> paths_;   // per line
    std::vector<int> levels_;          // per line
    int openLine_ = 0;
};

// The ordinary files of one directory that match a mask (no directories, no hidden or
// system files), sorted, with extended multiple selection. After each new reading of
// its entries, and whenever the user moves its focused entry to another entry, it runs
// OnChange.
class TFileListBox : public ListBox {
public:
    TFileListBox(Control& parent, const Look& look, const std::string& mask = "*.*", int itemHeight = 13);

    const std::string& Directory() const { return directory_; }
    // Another directory: makes it current and reads it. The same one: nothing.
    void SetDirectory(const std::string& dir);
    const std::string& Mask() const { return mask_; }
    // Another mask: reads the entries again. The same mask: nothing.
    void SetMask(const std::string& mask);
    // The full path of the focused entry when it is selected, else "".
    std::string FileName() const;
    // A directory path: as SetDirectory.
    void SetFileName(const std::string& path);
    // Reads the entries again (the selection is lost) and runs OnChange.
    void Update();

    Notify OnChange;

protected:
    bool reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    LRESULT wndProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    void read();              // makes the directory current, reads and shows the entries
    void noticeFocusMove();   // OnChange when the user moved the focused entry
    std::string directory_;
    std::string mask_;
    int focus_ = -1;
};

// A drop-down list of the descriptions of a filter text "desc|mask|desc|mask..."; Mask()
// is the mask of the chosen entry. The first entry is chosen at start. OnChange (of the
// combo box) fires when the user chooses another entry.
class TFilterComboBox : public ComboBox {
public:
    TFilterComboBox(Control& parent, const Look& look, const std::string& filter);
    const std::string& Filter() const { return filter_; }
    std::string Mask() const;
    const std::vector<std::string>& Masks() const { return masks_; }

private:
    std::string filter_;
    std::vector<std::string> masks_;
};

// The process's current directory as the system reports it.
std::string currentDirectory();

} // namespace forms
