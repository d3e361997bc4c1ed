// The path a wave is played by. The wave device opens its file through OpenFile, whose path
// holds at most 127 bytes: a longer path goes to it in its short form, and where the disk
// keeps no short name (8.3 names are off on most volumes since Windows 8), through a hard
// link with a short name in the temp folder, made for the preview and removed after it.
// Free of <windows.h>: the system is reached through PlayPathSystem.
#pragma once
#include <functional>
#include <string>

namespace forms {

const std::size_t kDevicePathBytes = 128;   // OFS_MAXPATHNAME: the path and its terminating zero

struct PlayPathSystem {
    // The short form of a path (each name that has a short one replaced), or "" on failure.
    std::function<std::string(const std::string& path)> shortPath;
    // The temp folder, in its short form where it has one, ending in "\".
    std::function<std::string()> tempFolder;
    // Makes `link` a second name of `target`; 0 or the system's error code.
    std::function<int(const std::string& link, const std::string& target)> hardLink;
    std::function<void(const std::string& path)> remove;
    // A number to start the link names from (a different one each run).
    std::function<unsigned()> seed;
};

class PlayPath {
public:
    PlayPath() = default;
    // Chooses the path for `wave`; a link it cannot make raises EMCIDeviceError saying why.
    PlayPath(const std::string& wave, const PlayPathSystem& system);
    ~PlayPath();
    PlayPath(PlayPath&& other) noexcept;
    PlayPath& operator=(PlayPath&& other) noexcept;
    PlayPath(const PlayPath&) = delete;
    PlayPath& operator=(const PlayPath&) = delete;

    const std::string& path() const { return path_; }
    const std::string& link() const { return link_; }   // "" when none was made

private:
    void release();
    std::string path_, link_;
    std::function<void(const std::string&)> remove_;
};

// Why no link could be made, from the system's error code.
std::string LinkFailureReason(int code);

} // namespace forms
