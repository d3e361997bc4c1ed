/*
 * Reads, writes and closes text files through Win32 handles, and saves a file by way of a
 * temporary one. Reset or Rewrite opens a handle, wraps it in a HandleIO and builds a reader or a
 * writer on that, and handle_ and writing_ then decide which calls are accepted. SafeTextFile
 * passes its writes and its Commit through guarded, so the first failure removes the temporary and
 * ends the object's use.
 */
#include "forms/TextFileWin32.h"

#include <windows.h>

#include "forms/Errors.h"

namespace forms {

namespace {
// Call it straight after the failing call, since another system call may replace the thread's
// error code.
[[noreturn]] void raiseLastError() { throw EInOutError(static_cast<int>(GetLastError())); }
} // namespace

// Reads and writes the open handle for the text reader and writer.
class TextFile::HandleIO : public ByteSource, public ByteSink {
public:
    explicit HandleIO(HANDLE h) : h_(h) {}
    std::size_t read(char* buffer, std::size_t size) override {
        DWORD got = 0;
        if (!ReadFile(h_, buffer, static_cast<DWORD>(size), &got, nullptr)) raiseLastError();
        // At the end of the file ReadFile succeeds with no bytes, so the result is 0 and nothing
        // is raised.
        return got;
    }
    void write(const char* data, std::size_t size) override {
        // WriteFile may take less than it was given: if 6 of 10 bytes go out, the next turn offers
        // the remaining 4. A successful write of 0 bytes would repeat forever, so it is raised as
        // a full disk.
        while (size > 0) {
            DWORD put = 0;
            if (!WriteFile(h_, data, static_cast<DWORD>(size), &put, nullptr)) raiseLastError();
            if (put == 0) throw EInOutError(kIoDiskFull);
            data += put;
            size -= put;
        }
    }
private:
    // Borrowed: TextFile closes it.
    HANDLE h_;
};

TextFile::TextFile(std::string path) : path_(std::move(path)) {}

TextFile::~TextFile() { closeHandle(); }

void TextFile::closeHandle() noexcept {
    // The reader and writer were built on io_, and io_ uses the handle, so they go in that order.
    // A second call finds everything null and does nothing.
    reader_.reset();
    writer_.reset();
    io_.reset();
    if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
    handle_ = nullptr;
}

bool TextFile::Reset() {
    closeHandle();
    HANDLE h = CreateFileA(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        lastError_ = GetLastError();
        return false;
    }
    // Stored before the allocations below, so that closeHandle can still release it if one of them
    // throws.
    handle_ = h;
    writing_ = false;
    io_ = std::make_unique<HandleIO>(h);
    reader_ = std::make_unique<TextReader>(*io_);
    return true;
}

void TextFile::Rewrite() {
    closeHandle();
    HANDLE h = CreateFileA(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) raiseLastError();
    handle_ = h;
    writing_ = true;
    io_ = std::make_unique<HandleIO>(h);
    writer_ = std::make_unique<TextWriter>(*io_);
}

void TextFile::requireReading() {
    // This test comes first because writing_ keeps its last value after a close.
    if (!handle_) throw EInOutError(kIoFileNotOpen);
    if (writing_) throw EInOutError(kIoNotOpenForInput);
}

void TextFile::requireWriting() {
    if (!handle_) throw EInOutError(kIoFileNotOpen);
    if (!writing_) throw EInOutError(kIoNotOpenForOutput);
}

std::string TextFile::ReadLine() {
    requireReading();
    return reader_->readLine();
}

std::int32_t TextFile::ReadInteger() {
    requireReading();
    return reader_->readInteger();
}

TextReader& TextFile::Reader() {
    requireReading();
    return *reader_;
}

bool TextFile::Eof() {
    requireReading();
    return reader_->atEnd();
}

void TextFile::WriteLine(std::string_view text) {
    requireWriting();
    writer_->writeLine(text);
}

void TextFile::WriteLine(std::int32_t value) {
    requireWriting();
    writer_->writeLine(value);
}

void TextFile::Flush() {
    requireWriting();
    // The writer's buffer must reach the system first; FlushFileBuffers knows only of data already
    // written to the handle.
    writer_->flush();
    if (!FlushFileBuffers(static_cast<HANDLE>(handle_))) raiseLastError();
}

void TextFile::Close() {
    if (!handle_) throw EInOutError(kIoFileNotOpen);
    if (writing_) {
        try {
            writer_->flush();
        } catch (...) {
            closeHandle();
            throw;
        }
    }
    closeHandle();
}

std::string SafeTextFile::TemporaryFor(const std::string& target) { return target + ".new"; }

SafeTextFile::SafeTextFile(std::string target)
    : target_(std::move(target)), temp_(TemporaryFor(target_)) {
    // A temporary that could not be created leaves nothing behind to remove.
    temp_.Rewrite();
}

SafeTextFile::~SafeTextFile() {
    if (!done_) discard();
}

void SafeTextFile::discard() noexcept {
    // Set first, so that the destructor does not discard a second time.
    done_ = true;
    try {
        if (temp_.IsOpen()) temp_.Close();
    } catch (...) {
        // The handle is closed whatever Close raises; the temporary goes anyway.
    }
    // Deletion has to follow the close, as the handle was opened without delete sharing.
    DeleteFileA(temp_.Path().c_str());
}

template <class F> void SafeTextFile::guarded(F&& step) {
    // After a commit or a failed step, further calls end here.
    if (done_) throw EInOutError(kIoFileNotOpen);
    try {
        step();
    } catch (...) {
        discard();
        throw;
    }
}

void SafeTextFile::WriteLine(std::string_view text) {
    guarded([&] { temp_.WriteLine(text); });
}

void SafeTextFile::WriteLine(std::int32_t value) {
    guarded([&] { temp_.WriteLine(value); });
}

void SafeTextFile::Commit() {
    // The data is on disk before the move gives it the target's name, and the handle is closed
    // because an open one would block the move. If the move fails, its error code is already in
    // the exception when discard deletes the temporary.
    guarded([&] {
        temp_.Flush();
        temp_.Close();
        if (!MoveFileExA(temp_.Path().c_str(), target_.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            raiseLastError();
    });
    done_ = true;
}

} // namespace forms
