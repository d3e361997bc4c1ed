// A folder of the test's own with files and subfolders, removed with all it holds.
#pragma once
#include <windows.h>

#include <fstream>
#include <string>

namespace testing_files {

inline void removeTree(const std::string& p) {
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((p + "\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            const std::string n = fd.cFileName;
            if (n == "." || n == "..") continue;
            const std::string c = p + "\\" + n;
            SetFileAttributesA(c.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) removeTree(c);
            else DeleteFileA(c.c_str());
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    RemoveDirectoryA(p.c_str());
}

// The system's temporary directory, without its trailing "\".
inline std::string tempDirectory() {
    char tmp[MAX_PATH];
    const DWORD n = GetTempPathA(MAX_PATH, tmp);
    std::string dir(tmp, n);
    if (!dir.empty() && dir.back() == '\\') dir.pop_back();
    return dir;
}

inline void makeFile(const std::string& path, DWORD attrs = 0) {
    std::ofstream(path, std::ios::binary) << "RIFF";
    if (attrs) SetFileAttributesA(path.c_str(), attrs);
}

class TempTree {
public:
    // A new folder `name`-<process id>-<n> under `parent` (a directory without "\").
    TempTree(const std::string& parent, const std::string& name) {
        static int n = 0;
        path_ = parent + "\\" + name + "-" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(n++);
        CreateDirectoryA(path_.c_str(), nullptr);
    }
    ~TempTree() {
        // The browser's lists make their folder the current directory, which a folder
        // cannot be removed from: step out first.
        char cwd[MAX_PATH];
        const DWORD n = GetCurrentDirectoryA(MAX_PATH, cwd);
        if (n > 0 && n < MAX_PATH && _strnicmp(cwd, path_.c_str(), path_.size()) == 0)
            SetCurrentDirectoryA("C:\\");
        removeTree(path_);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& rel, DWORD attrs = 0) const {
        const std::string p = path_ + "\\" + rel;
        makeFile(p, attrs);
        return p;
    }
    std::string dir(const std::string& rel) const {
        const std::string p = path_ + "\\" + rel;
        CreateDirectoryA(p.c_str(), nullptr);
        return p;
    }

private:
    std::string path_;
};

} // namespace testing_files
