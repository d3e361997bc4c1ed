// The check "Delete wave" asks of an encoded file, run on a thread of its own: the next
// entry's encoder runs meanwhile, and while the batch waits for it the windows keep
// painting and answering other programs and take no input, as while an encoder runs.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "encoding/BatchDriver.h"

namespace encoding {

// Begins the check of the file about to be written at `output` against the wave at
// `source`, reading the wave back at once, as the batch's encoder is expected to have it,
// and decoding the file as the encoder writes it (at `written`, under its temporary name).
// `layerText`: the batch's layer text ("Layer I", "Layer II", "Layer III"; High: "mp3");
// `modeText`: its channel mode.
std::unique_ptr<EntryCheck> BeginOutputCheck(const std::string& source, const std::string& output,
                                             const std::string& written, const std::string& layerText,
                                             const std::string& modeText, bool high);

// Window tests that are about other things put in a check of their own; empty: the real one.
using OutputChecker = std::function<std::string(const std::string&, const std::string&, const std::string&)>;
void SetOutputChecker(OutputChecker checker);

} // namespace encoding
