// Line-oriented text files: the reading and writing rules, free of any platform
// so they build and are tested natively. The files on disk are in TextFileWin32.h.
//
// Reading:
//  - a text line is everything up to the next CR or the end of the file; the rest
//    of the line (the CR and an LF right after it) is then skipped. An LF alone is
//    an ordinary character. A Ctrl+Z (26) is the end of the file. No length limit;
//    a line beyond the end reads as empty.
//  - an integer line: characters up to 32 are passed over (so are empty lines), the
//    number is what follows up to the next such character, at most 32 of them;
//    decimal with an optional sign, or hexadecimal after "$", signed 32-bit; anything
//    else raises EInOutError 106. At the end of the file the value is 0.
// Writing: each line ends with CR LF; integers in decimal, "-" when negative.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace forms {

// I/O error codes the facility raises itself (the others are the system's).
enum : int {
    kIoReadBeyondEnd = 100,
    kIoDiskFull = 101,
    kIoFileNotOpen = 103,
    kIoNotOpenForInput = 104,
    kIoNotOpenForOutput = 105,
    kIoInvalidNumeric = 106,
};

// Where the bytes of a file come from. read() returns 0 at the end and raises
// EInOutError when the system fails.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::size_t read(char* buffer, std::size_t size) = 0;
};

// Where written bytes go. write() takes all of them or raises EInOutError.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void write(const char* data, std::size_t size) = 0;
};

// A source over bytes in memory, at most `chunk` bytes per read (tests use small
// chunks to cross buffer boundaries).
class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::string bytes, std::size_t chunk = 4096);
    std::size_t read(char* buffer, std::size_t size) override;
private:
    std::string bytes_;
    std::size_t pos_ = 0;
    std::size_t chunk_;
};

// A sink that collects the bytes in memory.
class StringSink : public ByteSink {
public:
    void write(const char* data, std::size_t size) override { bytes.append(data, size); }
    std::string bytes;
};

// The number of an integer line, or nothing when the text is not one.
std::optional<std::int32_t> parseInteger(std::string_view text);

// The text an integer is written as.
std::string formatInteger(std::int32_t value);

class TextReader {
public:
    explicit TextReader(ByteSource& source);
    std::string readLine();
    std::int32_t readInteger();
    // At the end of the file (or at a Ctrl+Z).
    bool atEnd();

private:
    int peek();  // the next byte, or -1 at the end
    void skipRestOfLine();
    bool fill();

    ByteSource& source_;
    std::vector<char> buffer_;
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    bool sourceEnded_ = false;
};

// Collects lines and hands them to the sink in blocks; flush() hands over the rest.
class TextWriter {
public:
    explicit TextWriter(ByteSink& sink);
    void writeLine(std::string_view text);
    void writeLine(std::int32_t value);
    void flush();

private:
    ByteSink& sink_;
    std::string pending_;
};

} // namespace forms
