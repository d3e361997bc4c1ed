// Where a Low batch puts its copy of the quick codec. "MP3.DAT" is copied to "Codec.EXE" in
// the Windows folder; where the person may not write there, to their own local
// application-data folder instead, with the same name and the same life.
#pragma once
#include <string>

#include "forms/FileAccess.h"

namespace encoding {

struct CodecCopy {
    bool ok = false;
    std::string run;  // the path the batch starts ("...Codec.exe") and deletes at its end
};

// Makes the copy for one batch. Not ok when "MP3.DAT" is missing or cannot be read, or when
// no copy could be made anywhere.
CodecCopy placeCodec(const std::string& winDir, const forms::UserFolders& folders, forms::FileAccess& access);

} // namespace encoding
