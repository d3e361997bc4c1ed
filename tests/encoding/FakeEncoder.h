// Test helpers around the stand-in encoder: where it is, its log, installing it
// in the Windows directory under both encoder names, and scratch folders.
#pragma once
#include <string>
#include <vector>

namespace fake {

struct Run {
    std::string module;       // the program that ran
    std::string commandLine;  // exactly what GetCommandLineA gave it
    unsigned long flags = 0;  // STARTUPINFO dwFlags
    unsigned show = 0;        // STARTUPINFO wShowWindow
    unsigned long priority = 0;
    std::string cwd;
    // The status dialog while the encoder ran.
    bool dialog = false;
    std::string dialogRect;   // "left,top,width,height" of the outer window
    std::string clientSize;   // "width,height"
    int ownerEnabled = -1;    // -1: no owner
    bool dialogVisible = false;
    std::vector<std::string> texts;  // child windows' texts, in order
    std::vector<int> widths;         // and their widths
    bool consoleWindow = false;      // its console had a window
};

// The built stand-in, next to the test executable.
std::string encoderPath();
// The records of the log file, in order; none when the file does not exist.
std::vector<Run> readLog(const std::string& logPath);

// The Windows directory as the program sees it, with its "\".
std::string winDir();

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& text);
bool exists(const std::string& path);

// A fresh empty folder (with its trailing "\") under the temp directory, removed with its files at the end.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& name);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + name; }
private:
    std::string path_;
};

// Keeps a file as it was (or absent) and puts it back at the end: the prefix's options file.
class KeptFile {
public:
    explicit KeptFile(const std::string& path);
    ~KeptFile();
    KeptFile(const KeptFile&) = delete;
    KeptFile& operator=(const KeptFile&) = delete;

private:
    std::string path_, saved_;
    bool had_;
};

// Sets an environment variable for the test's length (children inherit it), then restores it.
class EnvVar {
public:
    EnvVar(const std::string& name, const std::string& value);
    ~EnvVar();
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;
private:
    std::string name_, old_;
    bool had_;
};

// The program reads and may create its options file: keeps the prefix's as it was.
class KeepOptionsFile : public KeptFile {
public:
    KeepOptionsFile();
};

// Puts the stand-in into the Windows directory as Bladeenc.exe and MP3.DAT (optionally
// not MP3.DAT), keeping whatever was there (and any Codec.EXE) to put it back afterwards.
class InstalledEncoders {
public:
    explicit InstalledEncoders(bool withMp3Dat = true);
    ~InstalledEncoders();
    InstalledEncoders(const InstalledEncoders&) = delete;
    InstalledEncoders& operator=(const InstalledEncoders&) = delete;
private:
    struct Saved {
        std::string path, backup;
        bool had;
    };
    std::vector<Saved> saved_;
};

} // namespace fake
