// The file system and the person's own folders as the system gives them.
#pragma once
#include "forms/FileAccess.h"

namespace forms {

class SystemFileAccess : public FileAccess {
public:
    bool exists(const std::string& path) override;
    bool canRead(const std::string& path) override;
    bool canCreateAt(const std::string& prefix) override;
    bool makeFolder(const std::string& folder) override;
    bool copyOver(const std::string& from, const std::string& to) override;
};

// From the session's LOCALAPPDATA and APPDATA: kernel32 only, so start-up loads no shell.
UserFolders SystemUserFolders();

} // namespace forms
