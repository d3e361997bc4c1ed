// Helpers shared by the preview tests: fixture waves, clocks and MCI facts asked of the system.
#pragma once
#include <functional>
#include <string>

namespace previewtest {

// Windows path of a wave that the build made with sox.
std::string wavePath(const std::string& name);
// A fresh folder of this test run (under the Windows temporary folder) and a file written in it.
std::string scratchDir();
std::string writeScratchFile(const std::string& name, const std::string& content);

// Milliseconds since some fixed moment.
unsigned long nowMs();
// Polls pred (pumping this thread's messages) until it holds or timeoutMs pass; returns whether it held.
bool waitFor(const std::function<bool()>& pred, unsigned long timeoutMs);
// Pumps messages for ms milliseconds.
void pumpFor(unsigned long ms);

// How many MCI devices this process has open, as the system counts them.
int openMciDevices();
// The system's mode text of an open device id ("playing", "paused", "stopped"...).
std::string mciMode(unsigned deviceId);

} // namespace previewtest
