// The forms layer's error types. Handlers let them escape; the one event
// dispatcher catches them and shows the application's default error report.
#pragma once
#include <stdexcept>
#include <string>

namespace forms {

// Base of every error the layer raises and reports.
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reading the selected item of a list with nothing selected, and the like.
class EListError : public Exception {
public:
    explicit EListError(int index);
    int index() const { return index_; }
private:
    int index_;
};

// A failed operation of the text-file facility, with the system's error code.
class EInOutError : public Exception {
public:
    explicit EInOutError(int code);
    int code() const { return code_; }
private:
    int code_;
};

// The message of an input/output error code: 2 "File not found", ..., else "I/O error %d".
std::string inOutMessage(int code);

// Errors of the media player (MCI).
class EMCIDeviceError : public Exception {
public:
    using Exception::Exception;
};

// The default error report's text: "." appended unless the last character sorts at or before ".".
std::string reportText(const std::string& message);

} // namespace forms
