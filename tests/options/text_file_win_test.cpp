// Text files on disk under Windows: opening modes and their sharing, the system's
// error codes, closing on failures, and the safe save.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "UnixCommand.h"
#include "forms/Errors.h"
#include "forms/TextFileWin32.h"

namespace {

using forms::EInOutError;
using forms::SafeTextFile;
using forms::TextFile;

// A fresh directory under the temporary directory, removed with what it holds.
class TempDir {
public:
    TempDir() {
        char base[MAX_PATH];
        GetTempPathA(MAX_PATH, base);
        for (unsigned n = GetTickCount();; ++n) {
            path_ = std::string(base) + "vexa-textfile-" + std::to_string(n);
            if (CreateDirectoryA(path_.c_str(), nullptr)) break;
        }
        path_ += "\\";
    }
    ~TempDir() { removeTree(path_); }
    std::string operator/(const std::string& name) const { return path_ + name; }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA((path_ + "*").c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE) return out;
        do {
            std::string n = fd.cFileName;
            if (n != "." && n != "..") out.push_back(n);
        } while (FindNextFileA(h, &fd));
        FindClose(h);
        return out;
    }
private:
    static void removeTree(const std::string& dir) {
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA((dir + "*").c_str(), &fd);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                std::string n = fd.cFileName;
                if (n == "." || n == "..") continue;
                std::string p = dir + n;
                SetFileAttributesA(p.c_str(), FILE_ATTRIBUTE_NORMAL);
                if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    removeTree(p + "\\");
                else
                    DeleteFileA(p.c_str());
            } while (FindNextFileA(h, &fd));
            FindClose(h);
        }
        RemoveDirectoryA(dir.c_str());
    }
    std::string path_;
};

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The error code an operation raises, or 0 when it raises none.
template <class F> int ioCode(F&& f) {
    try {
        f();
    } catch (const EInOutError& e) {
        return e.code();
    }
    return 0;
}

using unixside::runUnixOn;
using unixside::wineToUnix;

// Makes the file at a Windows path a link to the Unix device that is always full.
bool linkToFullDevice(const std::string& path) { return runUnixOn("/bin/ln -sf /dev/full", path, true); }

// Whether another opener gets the file with the given access.
DWORD otherOpen(const std::string& path, DWORD access) {
    HANDLE h = CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return GetLastError();
    CloseHandle(h);
    return 0;
}

TEST(TextFile, ResetReportsWhyItCannotOpen) {
    TempDir dir;
    CreateDirectoryA((dir / "adir").c_str(), nullptr);
    struct Case { std::string path; DWORD code; } cases[] = {
        {dir / "missing.ini", ERROR_FILE_NOT_FOUND},
        {dir / "nodir\\x.ini", ERROR_PATH_NOT_FOUND},
        {dir / "adir", ERROR_ACCESS_DENIED},
    };
    for (const Case& c : cases) {
        TextFile f(c.path);
        EXPECT_FALSE(f.Reset()) << c.path;
        EXPECT_EQ(f.LastError(), c.code) << c.path;
        EXPECT_FALSE(f.IsOpen());
    }
}

TEST(TextFile, WritesAndReadsLines) {
    TempDir dir;
    {
        TextFile f(dir / "a.ini");
        f.Rewrite();
        f.WriteLine("C:\\");
        f.WriteLine(std::string("KEEPFILE"));
        f.WriteLine(-3);
        f.Close();
        EXPECT_FALSE(f.IsOpen());
    }
    EXPECT_EQ(readBytes(dir / "a.ini"), "C:\\\r\nKEEPFILE\r\n-3\r\n");
    TextFile f(dir / "a.ini");
    ASSERT_TRUE(f.Reset());
    EXPECT_EQ(f.ReadLine(), "C:\\");
    EXPECT_EQ(f.ReadLine(), "KEEPFILE");
    EXPECT_EQ(f.ReadInteger(), -3);
    EXPECT_TRUE(f.Eof());
    EXPECT_EQ(f.ReadLine(), "");
    EXPECT_EQ(f.ReadInteger(), 0);
}

TEST(TextFile, RewriteEmptiesAnExistingFile) {
    TempDir dir;
    writeBytes(dir / "a.ini", std::string(1000, 'x'));
    TextFile f(dir / "a.ini");
    f.Rewrite();
    f.WriteLine(7);
    f.Close();
    EXPECT_EQ(readBytes(dir / "a.ini"), "7\r\n");
}

// While the file is open, in either mode, others may read it but nobody may write it.
TEST(TextFile, OthersMayReadButNotWriteWhileOpen) {
    TempDir dir;
    const std::string path = dir / "a.ini";
    writeBytes(path, "x\r\n");
    for (bool writing : {false, true}) {
        TextFile f(path);
        if (writing)
            f.Rewrite();
        else
            ASSERT_TRUE(f.Reset());
        EXPECT_EQ(otherOpen(path, GENERIC_READ), 0u) << "writing=" << writing;
        EXPECT_EQ(otherOpen(path, GENERIC_WRITE), static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << "writing=" << writing;
        f.Close();
        EXPECT_EQ(otherOpen(path, GENERIC_WRITE), 0u) << "after close, writing=" << writing;
    }
}

TEST(TextFile, RewriteFailuresCarryTheSystemsCode) {
    TempDir dir;
    CreateDirectoryA((dir / "adir").c_str(), nullptr);
    writeBytes(dir / "held.ini", "old\r\n");
    // Another program reading it that lets nobody write.
    HANDLE holder = CreateFileA((dir / "held.ini").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    struct Case { std::string path; int code; const char* message; } cases[] = {
        {dir / "nodir\\x.ini", 3, "Invalid filename"},
        {dir / "adir", 5, "File access denied"},
        {dir / "held.ini", 32, "I/O error 32"},
    };
    for (const Case& c : cases) {
        TextFile f(c.path);
        try {
            f.Rewrite();
            ADD_FAILURE() << "no error for " << c.path;
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.code(), c.code) << c.path;
            EXPECT_STREQ(e.what(), c.message) << c.path;
        }
        EXPECT_FALSE(f.IsOpen());
    }
    CloseHandle(holder);
    EXPECT_EQ(readBytes(dir / "held.ini"), "old\r\n");
}

TEST(TextFile, WrongModeAndClosedFileAreErrors) {
    TempDir dir;
    writeBytes(dir / "a.ini", "1\r\n");
    TextFile f(dir / "a.ini");
    EXPECT_EQ(ioCode([&] { f.ReadLine(); }), 103);
    EXPECT_EQ(ioCode([&] { f.WriteLine(1); }), 103);
    EXPECT_EQ(ioCode([&] { f.Close(); }), 103);
    ASSERT_TRUE(f.Reset());
    EXPECT_EQ(ioCode([&] { f.WriteLine(1); }), 105);
    f.Rewrite();
    EXPECT_EQ(ioCode([&] { f.ReadInteger(); }), 104);
}

// A bad number leaves the reading there; the object still closes the file, so the
// file can be replaced afterwards.
TEST(TextFile, FailedReadDoesNotKeepTheFileOpen) {
    TempDir dir;
    const std::string path = dir / "a.ini";
    writeBytes(path, "a\r\nx\r\n");
    {
        TextFile f(path);
        ASSERT_TRUE(f.Reset());
        f.ReadLine();
        EXPECT_EQ(ioCode([&] { f.ReadInteger(); }), 106);
    }
    EXPECT_EQ(otherOpen(path, GENERIC_WRITE), 0u);
    SafeTextFile s(path);
    s.WriteLine("new");
    s.Commit();
    EXPECT_EQ(readBytes(path), "new\r\n");
}

TEST(SafeTextFile, ReplacesTheTargetAndLeavesNothingBehind) {
    TempDir dir;
    const std::string path = dir / "KORVEX.INI";
    for (bool existed : {false, true}) {
        if (existed) writeBytes(path, "old contents that are longer than the new ones\r\n");
        SafeTextFile s(path);
        s.WriteLine("C:\\");
        s.WriteLine(4);
        // Until the commit the target keeps what it had.
        EXPECT_EQ(readBytes(path), existed ? "old contents that are longer than the new ones\r\n" : "");
        s.Commit();
        EXPECT_EQ(readBytes(path), "C:\\\r\n4\r\n");
        EXPECT_EQ(dir.names(), std::vector<std::string>{"KORVEX.INI"});
        DeleteFileA(path.c_str());
    }
}

TEST(SafeTextFile, AbandonedSaveLeavesTheTargetAlone) {
    TempDir dir;
    const std::string path = dir / "KORVEX.INI";
    writeBytes(path, "old\r\n");
    {
        SafeTextFile s(path);
        s.WriteLine("half");
    }
    EXPECT_EQ(readBytes(path), "old\r\n");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"KORVEX.INI"});
}

// A target that cannot be replaced (held open by another program that allows no
// deletion, or a directory of that name) fails at the commit: the target stays as it
// was and the temporary goes.
TEST(SafeTextFile, TargetThatCannotBeReplacedStaysIntact) {
    TempDir dir;
    const std::string path = dir / "KORVEX.INI";
    for (bool held : {true, false}) {
        HANDLE holder = INVALID_HANDLE_VALUE;
        if (held) {
            writeBytes(path, "old\r\n");
            holder = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(holder, INVALID_HANDLE_VALUE);
        } else {
            CreateDirectoryA(path.c_str(), nullptr);
        }
        int code = ioCode([&] {
            SafeTextFile s(path);
            s.WriteLine("new");
            s.Commit();
        });
        EXPECT_EQ(code, 5) << "held=" << held;
        if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
        if (held) {
            EXPECT_EQ(readBytes(path), "old\r\n");
            DeleteFileA(path.c_str());
        } else {
            EXPECT_TRUE(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
            RemoveDirectoryA(path.c_str());
        }
        EXPECT_TRUE(dir.names().empty()) << "held=" << held;
    }
}

// A full disk while the new contents are written: the target keeps its contents.
TEST(SafeTextFile, FullDiskLeavesTheTargetIntact) {
    TempDir dir;
    const std::string path = dir / "KORVEX.INI";
    writeBytes(path, "old\r\n");
    if (!wineToUnix()) GTEST_SKIP() << "needs Wine to make a full device";
    ASSERT_TRUE(linkToFullDevice(SafeTextFile::TemporaryFor(path)));
    int code = ioCode([&] {
        SafeTextFile s(path);
        for (int i = 0; i < 2000; ++i) s.WriteLine("a line that fills more than one block of the writer");
        s.Commit();
    });
    EXPECT_EQ(code, ERROR_DISK_FULL);
    EXPECT_EQ(readBytes(path), "old\r\n");
    // Wine cannot delete a link to a device, so the link outlives the failed save here.
    runUnixOn("/bin/rm -f", SafeTextFile::TemporaryFor(path), false);
}

TEST(SafeTextFile, DirectoryThatCannotTakeTheTemporary) {
    TempDir dir;
    const std::string path = dir / "KORVEX.INI";
    writeBytes(path, "old\r\n");
    // A directory where the temporary would go.
    CreateDirectoryA(SafeTextFile::TemporaryFor(path).c_str(), nullptr);
    EXPECT_EQ(ioCode([&] { SafeTextFile s(path); }), 5);
    EXPECT_EQ(readBytes(path), "old\r\n");
}

} // namespace
