// The check "Delete wave" asks of an encoded file, run off the window thread: the windows
// keep painting and answering other programs meanwhile, and take no input, as while an
// encoder runs.
#pragma once
#include <functional>
#include <string>

namespace encoding {

// Empty when the file at `output` may stand in for the wave at `source`, else why not.
// `layerText`: the batch's layer text ("Layer I", "Layer II", "Layer III"; High: "mp3").
std::string CheckOutputResponsive(const std::string& output, const std::string& source, const std::string& layerText);

// Window tests that are about other things put in a check of their own; empty: the real one.
using OutputChecker = std::function<std::string(const std::string&, const std::string&, const std::string&)>;
void SetOutputChecker(OutputChecker checker);

} // namespace encoding
