// Text files on disk (Windows). The reading and writing rules are those of
// TextFile.h; here are the opening modes, the system's error codes and the safe save.
//
// Opening modes: for reading, the file must exist; for writing, it is created or
// emptied. Either way others may open it for reading while it is open, nobody for
// writing. Every failure except that of Reset raises EInOutError with the system's
// error code. A file object closes its handle on every path, failures included.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "forms/TextFile.h"

namespace forms {

class TextFile {
public:
    explicit TextFile(std::string path);
    ~TextFile();  // closes; a write that fails here is lost, so writers call Close
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    const std::string& Path() const { return path_; }
    bool IsOpen() const { return handle_ != nullptr; }

    // Opens the existing file for reading. False when it cannot be opened (for any
    // reason); LastError() then holds the system's code. Closes first if open.
    bool Reset();
    unsigned long LastError() const { return lastError_; }

    // Creates the file, or empties an existing one, for writing. Closes first if open.
    void Rewrite();

    std::string ReadLine();
    std::int32_t ReadInteger();
    bool Eof();
    // The reader of a file open for reading, for code that reads through TextReader.
    TextReader& Reader();

    void WriteLine(std::string_view text);
    void WriteLine(std::int32_t value);
    // Hands what is written to the system and has the system write it to disk.
    void Flush();

    // Writes what is still buffered and closes. The handle is closed even when that
    // write fails; the failure is then raised.
    void Close();

private:
    class HandleIO;
    void closeHandle() noexcept;
    void requireReading();
    void requireWriting();

    std::string path_;
    void* handle_ = nullptr;
    bool writing_ = false;
    unsigned long lastError_ = 0;
    std::unique_ptr<HandleIO> io_;
    std::unique_ptr<TextReader> reader_;
    std::unique_ptr<TextWriter> writer_;
};

// Replaces a file as a whole without ever damaging it: the lines go to a temporary
// file beside the target, and Commit flushes it to disk and puts it in place of the
// target in one step. Until Commit succeeds the target keeps its old contents. On a
// failure, and when the object goes away without Commit, the temporary is removed.
class SafeTextFile {
public:
    explicit SafeTextFile(std::string target);  // creates the temporary; raises
    ~SafeTextFile();
    SafeTextFile(const SafeTextFile&) = delete;
    SafeTextFile& operator=(const SafeTextFile&) = delete;

    void WriteLine(std::string_view text);
    void WriteLine(std::int32_t value);
    void Commit();

    // The temporary's name for a target: the target's name with ".new" appended.
    static std::string TemporaryFor(const std::string& target);

private:
    template <class F> void guarded(F&& step);
    void discard() noexcept;

    std::string target_;
    TextFile temp_;
    bool done_ = false;
};

} // namespace forms
