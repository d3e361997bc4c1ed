// Why an encoded file does not pass its check, in words for the end message: the text
// follows the file's name ("ends 41.3 s before the wave"). Win32-free.
#pragma once
#include <stdexcept>
#include <string>

namespace check {

class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "1:23.4": a place in the sound, for the messages.
std::string timeText(double seconds);

} // namespace check
