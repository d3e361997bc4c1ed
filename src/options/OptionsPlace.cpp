/*
 * Picks the path of the options file by testing, in a fixed order, which files exist and whether
 * the Windows folder can be written.
 */
#include "options/OptionsPlace.h"

#include "options/Options.h"

namespace options {

std::string virtualStoreOf(const std::string& path, const std::string& localAppData) {
    // With C:\Windows\KORVEX.INI the drive and the leading backslash go, giving
    // VirtualStore\Windows\KORVEX.INI under localAppData, which must end in a backslash.
    if (localAppData.empty()) return std::string();
    std::string rest = path;
    if (rest.size() >= 2 && rest[1] == ':') rest.erase(0, 2);
    if (!rest.empty() && rest[0] == '\\') rest.erase(0, 1);
    return localAppData + "VirtualStore\\" + rest;
}

OptionsPlace chooseOptionsPlace(const std::string& winDir, const forms::UserFolders& folders,
                                forms::FileAccess& access, bool forStart) {
    const std::string inWindows = winDir + kFileName;
    if (folders.appData.empty()) return {inWindows, "", ""};
    const std::string folder = folders.appData + forms::kOwnFolderName;
    const std::string own = folder + kFileName;
    // Tested before the Windows folder, so an own file stays the choice even if that folder
    // becomes writable.
    if (access.exists(own)) return {own, folder, ""};
    if (access.canCreateAt(winDir)) return {inWindows, "", ""};
    OptionsPlace place{own, folder, ""};
    // A save writes every line anew, so it has nothing to carry over.
    if (!forStart) return place;
    const std::string stored = virtualStoreOf(inWindows, folders.localAppData);
    if (access.exists(inWindows)) place.carryFrom = inWindows;
    else if (!stored.empty() && access.exists(stored)) place.carryFrom = stored;
    return place;
}

} // namespace options
