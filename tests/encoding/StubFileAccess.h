// A file system in memory for the choices of where things live: which files are there,
// which cannot be read, and in which folders new files may be created.
#pragma once
#include <set>
#include <string>
#include <vector>

#include "forms/FileAccess.h"

struct StubFileAccess : forms::FileAccess {
    std::set<std::string> files;
    std::set<std::string> unreadable;
    std::set<std::string> writable;  // folders, with their "\"
    std::vector<std::string> copies; // "from > to", in order

    bool exists(const std::string& path) override { return files.count(path) > 0; }
    bool canRead(const std::string& path) override { return exists(path) && unreadable.count(path) == 0; }
    bool canCreateAt(const std::string& prefix) override { return writable.count(prefix) > 0; }
    // A folder can be made inside a writable one.
    bool makeFolder(const std::string& folder) override {
        for (const std::string& w : writable)
            if (folder.compare(0, w.size(), w) == 0) {
                writable.insert(folder);
                return true;
            }
        return false;
    }
    bool copyOver(const std::string& from, const std::string& to) override {
        if (!canRead(from) || !canCreateAt(to.substr(0, to.rfind('\\') + 1))) return false;
        files.insert(to);
        copies.push_back(from + " > " + to);
        return true;
    }
};
