#include "encoding/CodecPlace.h"

namespace encoding {

CodecCopy placeCodec(const std::string& winDir, const forms::UserFolders& folders, forms::FileAccess& access) {
    const std::string shipped = winDir + "MP3.DAT";
    if (access.copyOver(shipped, winDir + "Codec.EXE")) return {true, winDir + "Codec.exe"};
    // The Windows folder refused the copy: only a codec that is there and readable moves on.
    if (folders.localAppData.empty() || !access.canRead(shipped)) return {};
    const std::string own = folders.localAppData + forms::kOwnFolderName;
    if (!access.makeFolder(own) || !access.copyOver(shipped, own + "Codec.EXE")) return {};
    return {true, own + "Codec.exe"};
}

} // namespace encoding
