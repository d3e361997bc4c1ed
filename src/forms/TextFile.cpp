/*
 * Reads and writes text lines over abstract byte streams. TextReader holds one block at a time:
 * fill refills it when used up, and peek turns both the end of the data and a Ctrl+Z into -1, on
 * which the reading methods stop. TextWriter gathers lines and passes them on once 4096 bytes are
 * waiting; it has no destructor that flushes, so the caller must end with flush.
 */
#include "forms/TextFile.h"

#include <algorithm>
#include <cstring>

#include "forms/Errors.h"

namespace forms {

namespace {
constexpr char kCR = 13;
constexpr char kLF = 10;
constexpr char kEndOfFile = 26;  // Ctrl+Z
constexpr std::size_t kMaxNumberChars = 32;
constexpr std::size_t kBlock = 4096;

// The -1 of peek is no separator, so loops that skip separators stop at the end.
bool isSeparator(int c) { return c >= 0 && c <= 32; }

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
} // namespace

// A chunk of 0 becomes 1, because a read of 0 bytes would mean the end.
MemorySource::MemorySource(std::string bytes, std::size_t chunk)
    : bytes_(std::move(bytes)), chunk_(chunk == 0 ? 1 : chunk) {}

std::size_t MemorySource::read(char* buffer, std::size_t size) {
    std::size_t n = std::min({size, chunk_, bytes_.size() - pos_});
    std::memcpy(buffer, bytes_.data() + pos_, n);
    pos_ += n;
    return n;
}

std::optional<std::int32_t> parseInteger(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    if (text[0] == '$') {
        text.remove_prefix(1);
        if (text.empty()) return std::nullopt;
        for (char c : text) {
            int d = hexDigit(c);
            if (d < 0) return std::nullopt;
            value = value * 16 + d;
            // Checked after each digit, so the 64-bit value cannot overflow: $7FFFFFFF passes,
            // $80000000 does not.
            if (value > INT32_MAX) return std::nullopt;
        }
        return static_cast<std::int32_t>(value);
    }
    bool negative = false;
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        text.remove_prefix(1);
        if (text.empty()) return std::nullopt;
    }
    // The limit is on the magnitude: 2147483648 is accepted after "-" only.
    const std::int64_t limit = negative ? -static_cast<std::int64_t>(INT32_MIN) : INT32_MAX;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > limit) return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

std::string formatInteger(std::int32_t value) { return std::to_string(value); }

TextReader::TextReader(ByteSource& source) : source_(source), buffer_(kBlock) {}

bool TextReader::fill() {
    if (pos_ < len_) return true;
    if (sourceEnded_) return false;
    pos_ = 0;
    len_ = source_.read(buffer_.data(), buffer_.size());
    if (len_ == 0) sourceEnded_ = true;
    return len_ > 0;
}

int TextReader::peek() {
    if (!fill()) return -1;
    char c = buffer_[pos_];
    if (c == kEndOfFile) return -1;  // never consumed: every later read stops here too
    return static_cast<unsigned char>(c);
}

bool TextReader::atEnd() { return peek() < 0; }

void TextReader::skipRestOfLine() {
    for (;;) {
        int c = peek();
        if (c < 0) return;
        ++pos_;
        if (c == kCR) break;
    }
    // This peek may refill the buffer, so a CR that ends one block and an LF that opens the next
    // still count as one line end.
    if (peek() == kLF) ++pos_;
}

std::string TextReader::readLine() {
    std::string line;
    while (fill()) {
        const char* begin = buffer_.data() + pos_;
        const char* end = buffer_.data() + len_;
        // The stop character is left in place for skipRestOfLine, which takes a CR but not a
        // Ctrl+Z.
        const char* stop = std::find_if(begin, end, [](char c) { return c == kCR || c == kEndOfFile; });
        line.append(begin, stop);
        pos_ += static_cast<std::size_t>(stop - begin);
        if (stop != end) break;
    }
    skipRestOfLine();
    return line;
}

std::int32_t TextReader::readInteger() {
    while (isSeparator(peek())) ++pos_;
    if (peek() < 0) return 0;
    std::string number;
    // Characters past the 32nd are not looked at: 32 zeros and then a 7 read as 0.
    for (int c = peek(); c >= 0 && !isSeparator(c) && number.size() < kMaxNumberChars; c = peek()) {
        number.push_back(static_cast<char>(c));
        ++pos_;
    }
    std::optional<std::int32_t> value = parseInteger(number);
    // Raised before the rest of the line is skipped, so the next read goes on right after the
    // characters taken.
    if (!value) throw EInOutError(kIoInvalidNumeric);
    skipRestOfLine();
    return *value;
}

TextWriter::TextWriter(ByteSink& sink) : sink_(sink) {}

void TextWriter::writeLine(std::string_view text) {
    pending_.append(text.data(), text.size());
    pending_.append("\r\n");
    if (pending_.size() >= kBlock) flush();
}

void TextWriter::writeLine(std::int32_t value) { writeLine(formatInteger(value)); }

void TextWriter::flush() {
    if (pending_.empty()) return;
    // Cleared first: after a failed write the text is not written twice.
    std::string out;
    out.swap(pending_);
    sink_.write(out.data(), out.size());
}

} // namespace forms
