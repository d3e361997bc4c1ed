// The check "Delete wave" asks of an encoded file, run on a thread of its own: the next
// entry's encoder runs meanwhile, and while the batch waits for it the windows keep
// painting and answering other programs and take no input, as while an encoder runs.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "encoding/BatchDriver.h"

namespace encoding {

// Starts reading the wave at `source` back, as the file its encoder is about to write is
// expected to have it (`layerText`, `modeText`, High or Low). Null under a stand-in check.
std::unique_ptr<WaveAhead> StartWaveAhead(const std::string& source, const std::string& layerText,
                                          const std::string& modeText, bool high);

// Starts the check of the file at `output` against the wave at `source`. `layerText`: the
// batch's layer text ("Layer I", "Layer II", "Layer III"; High: "mp3"). `ahead`: the wave
// read ahead by StartWaveAhead, or null.
std::unique_ptr<PendingCheck> StartOutputCheck(const std::string& output, const std::string& source,
                                               const std::string& layerText, std::unique_ptr<WaveAhead> ahead);

// Window tests that are about other things put in a check of their own; empty: the real one.
using OutputChecker = std::function<std::string(const std::string&, const std::string&, const std::string&)>;
void SetOutputChecker(OutputChecker checker);

} // namespace encoding
