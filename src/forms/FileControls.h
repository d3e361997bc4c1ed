// The file controls: drive box, directory list, file list and filter box. They are not
// linked to one another; the program's handlers carry a change from one to the next.
#pragma once
#include "forms/Controls.h"

namespace forms {

// The drives, the drive letter kept in lower case. Reports a change when its drive is
// set to another one and once when its form is first shown.
class TDriveComboBox : public ComboBox {
public:
    TDriveComboBox(Control& parent, const Look& look);
    char Drive() const { return drive_; }
    void SetDrive(char letter);
    void Refresh();                 // reads the drives again
protected:
    bool reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    char drive_ = 'c';
};

// The path of the open directory from its drive's root, then its subdirectories.
class TDirectoryListBox : public ListBox {
public:
    TDirectoryListBox(Control& parent, const Look& look, int itemHeight = 16);
    const std::string& Directory() const { return dir_; }
    void SetDirectory(const std::string& dir);   // opens it; fires OnChange when it changed
    Notify OnChange;
protected:
    void fill();
    std::string dir_;
    int openIndex_ = 0;
};

// The files of a directory that match a mask, sorted by name. Reads the current
// directory when its form is first shown and reports that as a change.
class TFileListBox : public ListBox {
public:
    TFileListBox(Control& parent, const Look& look, const std::string& mask = "*.*", int itemHeight = 13);
    const std::string& Mask() const { return mask_; }
    void SetMask(const std::string& mask);
    const std::string& Directory() const { return dir_; }
    void SetDirectory(const std::string& dir);
    void Update();                   // reads the directory again
    Notify OnChange;
protected:
    bool reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    std::string mask_;
    std::string dir_;
};

// Filters "Name|mask|Name|mask"; the first is chosen at start.
class TFilterComboBox : public ComboBox {
public:
    TFilterComboBox(Control& parent, const Look& look, const std::string& filter);
    std::string Mask() const;
    const std::vector<std::string>& Masks() const { return masks_; }
protected:
    std::vector<std::string> masks_;
};

// The process's current directory (no trailing "\" except at a drive root).
std::string currentDirectory();

} // namespace forms
