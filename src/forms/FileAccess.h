// The file system as the choices of where things live see it: where the options file and
// the codec's copy go, and whether a batch can write what it must. Free of <windows.h>, so
// those choices are tested natively with the file system stubbed.
#pragma once
#include <string>

namespace forms {

// The program's folder inside the person's own profile folders.
inline constexpr const char* kOwnFolderName = "Vexa Encoder\\";

class FileAccess {
public:
    virtual ~FileAccess() = default;
    // A file (not a folder) is there.
    virtual bool exists(const std::string& path) = 0;
    // The file can be opened for reading.
    virtual bool canRead(const std::string& path) = 0;
    // A new file whose path begins with `prefix` can be created: found by creating one,
    // uniquely named, that goes again at once. `prefix` is a folder with its "\".
    virtual bool canCreateAt(const std::string& prefix) = 0;
    // Makes the folder and any missing parents; true when it is there afterwards.
    virtual bool makeFolder(const std::string& folder) = 0;
    // Copies, overwriting allowed; true when the copy is in place.
    virtual bool copyOver(const std::string& from, const std::string& to) = 0;
};

// The person's own folders, each with its "\", empty when the system does not say.
struct UserFolders {
    std::string localAppData;  // machine-local: the codec's copy
    std::string appData;       // roaming: the options file
};

} // namespace forms
