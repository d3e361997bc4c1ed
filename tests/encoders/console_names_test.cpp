// The encoders on a console of their own, as the program starts them: a wave named in
// Greek and Cyrillic is encoded, its name appears on the console as it is, the output has
// the exact name, and the console's code page is the one it had before.
// This test runs with UTF-8 as its code page, like the encoders.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string here() {
    char buf[MAX_PATH * 3];
    const std::string self(buf, GetModuleFileNameA(nullptr, buf, sizeof buf));
    return self.substr(0, self.find_last_of('\\') + 1);
}

// A short stereo 16-bit wave of silence.
void writeWave(const std::string& path) {
    const std::uint32_t frames = 11025, bytes = frames * 4;
    auto u32 = [](std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
    std::ofstream out(path, std::ios::binary);
    out << "RIFF" << u32(36 + bytes) << "WAVEfmt " << u32(16) << u16(1) << u16(2) << u32(44100) << u32(44100 * 4)
        << u16(4) << u16(16) << "data" << u32(bytes) << std::string(bytes, '\0');
}

// Everything the console shows.
std::wstring screen(HANDLE out) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(out, &info)) return L"(no console)";
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    std::wstring text(cells, L' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(out, &text[0], cells, COORD{0, 0}, &read);
    text.resize(read);
    return text;
}

std::string narrow(const std::wstring& w) {
    std::string s(w.size() * 4 + 1, '\0');
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), &s[0],
                                      static_cast<int>(s.size()), nullptr, nullptr);
    s.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return s;
}

std::wstring widen(const std::string& s) {
    std::wstring w(s.size() + 1, L'\0');
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, &w[0], static_cast<int>(w.size()));
    w.resize(n > 0 ? static_cast<std::size_t>(n - 1) : 0);
    return w;
}

class EncoderConsole : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(GetACP(), static_cast<UINT>(CP_UTF8)) << "the manifest's code page";
        char tmp[MAX_PATH * 3];
        GetTempPathA(sizeof tmp, tmp);
        dir_ = std::string(tmp) + "vexa-console-Ελλάδα-" + std::to_string(GetCurrentProcessId()) + "\\";
        ASSERT_TRUE(CreateDirectoryA(dir_.c_str(), nullptr));
        FreeConsole();
        ASSERT_TRUE(AllocConsole());
        // A code page without Greek or Cyrillic: the encoder must choose its own.
        SetConsoleOutputCP(437);
        SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
        out_ = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                           OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(out_, INVALID_HANDLE_VALUE);
    }
    void TearDown() override {
        if (out_ != INVALID_HANDLE_VALUE) CloseHandle(out_);
        FreeConsole();
        WIN32_FIND_DATAA f;
        HANDLE h = FindFirstFileA((dir_ + "*").c_str(), &f);
        if (h != INVALID_HANDLE_VALUE) {
            do DeleteFileA((dir_ + f.cFileName).c_str());
            while (FindNextFileA(h, &f));
            FindClose(h);
        }
        RemoveDirectoryA(dir_.c_str());
    }
    // Runs the command line on this console; its exit code.
    DWORD run(const std::string& program, const std::string& arguments) {
        STARTUPINFOA si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = nullptr;
        si.hStdOutput = si.hStdError = out_;
        PROCESS_INFORMATION pi{};
        std::string line = "\"" + program + "\" " + arguments;
        if (!CreateProcessA(program.c_str(), &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi))
            return 0xFFFFFFFF;
        WaitForSingleObject(pi.hProcess, INFINITE);
        DWORD code = 1;
        GetExitCodeProcess(pi.hProcess, &code);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        return code;
    }
    std::string dir_;
    HANDLE out_ = INVALID_HANDLE_VALUE;
};

} // namespace

TEST_F(EncoderConsole, NamesShowAsTheyAreAndOutputsTakeThem) {
    const std::string name = "Выхода нет Ελλάδα";
    writeWave(dir_ + name + ".wav");
    struct Case {
        const char* program;
        std::string arguments, output;
    } cases[] = {
        {"codec.exe", "\"" + dir_ + name + ".wav\" \"" + dir_ + name + ".mp2\" -M1 -B64 -L2", name + ".mp2"},
        {"Bladeenc.exe", "-QUIT -128 -PRIO=HIGHEST \"" + dir_ + name + ".wav\"", name + ".mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(run(here() + "..\\..\\encoders\\" + c.program, c.arguments), 0u);
        EXPECT_NE(GetFileAttributesA((dir_ + c.output).c_str()), INVALID_FILE_ATTRIBUTES) << c.output;
        const std::wstring shown = screen(out_);
        EXPECT_NE(shown.find(widen(name)), std::wstring::npos) << "the console shows the name:\n" << narrow(shown);
        EXPECT_EQ(GetConsoleOutputCP(), 437u) << "the console's code page is put back";
    }
}
