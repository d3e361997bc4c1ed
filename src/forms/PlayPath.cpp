/*
 * Finds a path short enough for the wave device: the wave's own, else its short form, else a new
 * hard link in the temp folder. The constructor stops at the first that fits and raises through
 * cannot when none does. An object that made a link owns it: a move hands it on, and release
 * removes it.
 */
#include "forms/PlayPath.h"

#include <cstdio>
#include <utility>

#include "forms/Errors.h"

namespace forms {

namespace {

// Windows error codes, as the system's hard-link call reports them.
const int kInvalidFunction = 1, kAccessDenied = 5, kNotSameDevice = 17, kFileExists = 80, kNotSupported = 50,
          kAlreadyExists = 183, kTooManyLinks = 1142;
const int kNamesTried = 64;

std::string linkName(unsigned n) {
    char name[16];
    // The mask keeps six hex digits, so each name has 12 characters: 0x1000001 gives VX000001.WAV.
    std::snprintf(name, sizeof name, "VX%06X.WAV", n & 0xFFFFFFu);
    return name;
}

[[noreturn]] void cannot(const std::string& wave, const std::string& why) {
    throw EMCIDeviceError("Cannot play " + wave + ": its path is " + std::to_string(kDevicePathBytes) +
                          " bytes or longer and has no short name, and no short link to it could be made: " + why +
                          ".");
}

} // namespace

std::string LinkFailureReason(int code) {
    switch (code) {
    case kNotSameDevice: return "the temp folder is on another drive";
    case kInvalidFunction:
    case kNotSupported: return "its drive does not keep hard links";
    case kAccessDenied: return "access to the temp folder or the wave was denied";
    case kTooManyLinks: return "the wave has too many links already";
    default: return "system error " + std::to_string(code);
    }
}

PlayPath::PlayPath(const std::string& wave, const PlayPathSystem& system) : path_(wave) {
    // size() leaves out the terminating zero: 127 characters pass as they are, 128 do not.
    if (wave.size() < kDevicePathBytes) return;
    const std::string shortened = system.shortPath(wave);
    if (!shortened.empty() && shortened.size() < kDevicePathBytes) {
        path_ = shortened;
        return;
    }
    const std::string temp = system.tempFolder();
    if (temp.empty()) cannot(wave, "there is no temp folder");
    // One name stands for all, their length being equal: a folder path of 115 characters passes,
    // 116 is refused.
    if (temp.size() + linkName(0).size() >= kDevicePathBytes) cannot(wave, "the temp folder's path is too long");
    const unsigned seed = system.seed();
    for (int i = 0; i < kNamesTried; ++i) {
        const std::string link = temp + linkName(seed + static_cast<unsigned>(i));
        const int err = system.hardLink(link, wave);
        if (err == 0) {
            path_ = link;
            link_ = link;
            remove_ = system.remove;
            return;
        }
        // Only a taken name is worth another try; other errors end the search.
        if (err != kAlreadyExists && err != kFileExists) cannot(wave, LinkFailureReason(err));
    }
    cannot(wave, "every name tried in the temp folder is taken");
}

PlayPath::~PlayPath() { release(); }

PlayPath::PlayPath(PlayPath&& other) noexcept
    : path_(std::move(other.path_)), link_(std::move(other.link_)), remove_(std::move(other.remove_)) {
    // A moved-from string may keep its text, and the source's destructor would then remove the
    // link now owned here.
    other.link_.clear();
}

PlayPath& PlayPath::operator=(PlayPath&& other) noexcept {
    if (this != &other) {
        // The link held so far goes first, or its name would be lost.
        release();
        path_ = std::move(other.path_);
        link_ = std::move(other.link_);
        remove_ = std::move(other.remove_);
        other.link_.clear();
    }
    return *this;
}

void PlayPath::release() {
    if (!link_.empty() && remove_) remove_(link_);
    link_.clear();
}

} // namespace forms
