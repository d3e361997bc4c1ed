// What a link label opens: no window needed, so it is tested natively too.
#pragma once
#include <optional>
#include <string>

namespace about {

// The text without its leading and trailing characters of code 32 or less
// (blanks and control characters). Codes above 127 are kept.
std::string trimmed(const std::string& text);

// The target a click hands to the shell: the URL when it is not blank, else the
// caption. The target is returned as stored, untrimmed; nothing when it is blank.
std::optional<std::string> linkTarget(const std::string& url, const std::string& caption);

} // namespace about
