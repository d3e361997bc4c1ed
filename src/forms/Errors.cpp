/*
 * Builds the message texts of the layer's exceptions, which also keep the raw index or code for
 * handlers.
 */
#include "forms/Errors.h"

namespace forms {

EListError::EListError(int index)
    : Exception("List index out of bounds (" + std::to_string(index) + ")"), index_(index) {}

EInOutError::EInOutError(int code) : Exception(inOutMessage(code)), code_(code) {}

std::string inOutMessage(int code) {
    switch (code) {
    case 2: return "File not found";
    case 3: return "Invalid filename";
    case 4: return "Too many open files";
    case 5: return "File access denied";
    case 100: return "Read beyond end of file";
    case 101: return "Disk full";
    case 106: return "Invalid numeric input";
    default: return "I/O error " + std::to_string(code);
    }
}

// "Done!" stays as it is, since '!' sorts before '.'; "Failed" gains a full stop, and an empty
// message becomes ".". The unsigned cast makes bytes from 0x80 up sort after '.'.
std::string reportText(const std::string& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) <= '.') return message;
    return message + ".";
}

} // namespace forms
