#include "FakeEncoder.h"

#include <windows.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fake {

namespace {

std::string moduleDir() {
    char buf[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, buf, MAX_PATH);
    std::string p(buf, n);
    // The + 1 keeps the separator: C:\t\a.exe gives C:\t\. With no separator, npos + 1 wraps to 0
    // and the result is empty.
    return p.substr(0, p.find_last_of("\\/") + 1);
}

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::size_t start = 0, at;
    while ((at = s.find(sep, start)) != std::string::npos) {
        parts.push_back(s.substr(start, at - start));
        start = at + 1;
    }
    // What follows the last separator is a part even when empty, so "a||b" gives three parts and
    // an empty string gives one. The field count in readLog relies on this.
    parts.push_back(s.substr(start));
    return parts;
}

// Contents go first, because RemoveDirectoryA takes only an empty directory. Results are not
// checked, so a folder that does not exist is passed over quietly.
void removeTree(const std::string& dir) {
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((dir + "*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = fd.cFileName;
            // Following these two would recurse into the folder itself and its parent.
            if (name == "." || name == "..") continue;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                removeTree(dir + name + "\\");
            else {
                // DeleteFileA refuses a read-only file.
                SetFileAttributesA((dir + name).c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA((dir + name).c_str());
            }
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    RemoveDirectoryA(dir.c_str());
}

} // namespace

std::string encoderPath() { return moduleDir() + "vexa_fake_encoder.exe"; }

std::vector<Run> readLog(const std::string& logPath) {
    std::vector<Run> runs;
    std::ifstream in(logPath, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        const std::vector<std::string> f = split(line, '\t');
        // Fourteen fields mean thirteen tabs. A tab inside a field would shift the later ones, so
        // such a record is refused, as is an empty line.
        if (f.size() != 14) throw std::runtime_error("bad log record: " + line);
        Run r;
        r.module = f[0];
        r.commandLine = f[1];
        r.flags = std::stoul(f[2]);
        r.show = static_cast<unsigned>(std::stoul(f[3]));
        r.priority = std::stoul(f[4]);
        r.cwd = f[5];
        r.dialog = f[6] == "1";
        // Without a dialog these fields are not parsed and may be empty; std::stoi would throw on
        // an empty one.
        if (r.dialog) {
            r.dialogRect = f[7];
            r.clientSize = f[8];
            r.ownerEnabled = std::stoi(f[9]);
            r.dialogVisible = f[10] == "1";
            r.texts = split(f[11], '|');
            for (const std::string& w : split(f[12], ',')) r.widths.push_back(std::stoi(w));
        }
        r.consoleWindow = f[13] == "1";
        runs.push_back(r);
    }
    return runs;
}

std::string winDir() {
    char buf[MAX_PATH];
    const UINT n = GetWindowsDirectoryA(buf, MAX_PATH);
    std::string d(buf, n);
    if (d.size() > 3) d += "\\";
    return d;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path);
}

bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

ScratchDir::ScratchDir(const std::string& name) {
    char tmp[MAX_PATH];
    GetTempPathA(MAX_PATH, tmp);
    // A fresh folder per fixture: an earlier one may still be held (a preview device, the
    // file list's current directory) and so not yet removable.
    static int serial = 0;
    path_ = std::string(tmp) + "vexa-" + std::to_string(GetCurrentProcessId()) + "-" + name + "-" +
            std::to_string(++serial) + "\\";
    // Process ids are reused, so a folder of this name may be left from an earlier run, and
    // CreateDirectoryA would fail on it.
    removeTree(path_);
    if (!CreateDirectoryA(path_.c_str(), nullptr)) throw std::runtime_error("cannot create " + path_);
}

ScratchDir::~ScratchDir() { removeTree(path_); }

KeptFile::KeptFile(const std::string& path) : path_(path), had_(exists(path)) {
    if (had_) saved_ = readFile(path_);
}

KeptFile::~KeptFile() {
    if (had_)
        writeFile(path_, saved_);
    else
        DeleteFileA(path_.c_str());
}

EnvVar::EnvVar(const std::string& name, const std::string& value) : name_(name) {
    char buf[4096];
    const DWORD n = GetEnvironmentVariableA(name.c_str(), buf, sizeof buf);
    had_ = n > 0 && n < sizeof buf;
    if (had_) old_.assign(buf, n);
    SetEnvironmentVariableA(name.c_str(), value.c_str());
}

// A null value deletes the variable.
EnvVar::~EnvVar() { SetEnvironmentVariableA(name_.c_str(), had_ ? old_.c_str() : nullptr); }

InstalledEncoders::InstalledEncoders(bool withMp3Dat) {
    const std::string dir = winDir();
    // Codec.EXE is set aside although nothing is installed under that name: a copy made there
    // during the test is deleted by the destructor.
    for (const char* name : {"Bladeenc.exe", "MP3.DAT", "Codec.EXE"}) {
        Saved s{dir + name, dir + name + ".vexa-test-backup", exists(dir + name)};
        if (s.had && !MoveFileExA(s.path.c_str(), s.backup.c_str(), MOVEFILE_REPLACE_EXISTING))
            throw std::runtime_error("cannot set aside " + s.path);
        saved_.push_back(s);
    }
    if (!CopyFileA(encoderPath().c_str(), (dir + "Bladeenc.exe").c_str(), FALSE))
        throw std::runtime_error("cannot install the stand-in encoder");
    if (withMp3Dat && !CopyFileA(encoderPath().c_str(), (dir + "MP3.DAT").c_str(), FALSE))
        throw std::runtime_error("cannot install the stand-in codec");
}

InstalledEncoders::~InstalledEncoders() {
    for (const Saved& s : saved_) {
        DeleteFileA(s.path.c_str());
        if (s.had) MoveFileExA(s.backup.c_str(), s.path.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
}

KeepOptionsFile::KeepOptionsFile() : KeptFile(winDir() + "KORVEX.INI") {}

} // namespace fake
