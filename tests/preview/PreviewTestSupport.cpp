/*
 * Pumps the calling thread's messages while a test waits, asks MCI itself for device counts and
 * modes, and writes scratch files under a per-process folder. Waiting for a fixed time is waiting
 * on a condition that never holds, so both share one loop.
 */
#include "PreviewTestSupport.h"

#include <windows.h>
#include <mmsystem.h>

#include <cstdio>
#include <cstdlib>

namespace previewtest {

std::string wavePath(const std::string& name) { return std::string(VEXA_WAVE_DIR) + "\\" + name; }

std::string scratchDir() {
    static std::string dir;
    if (dir.empty()) {
        char tmp[MAX_PATH];
        GetTempPathA(MAX_PATH, tmp);
        // GetTempPathA's result already ends in a backslash.
        dir = std::string(tmp) + "vexa-preview-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(dir.c_str(), nullptr);
    }
    return dir;
}

std::string writeScratchFile(const std::string& name, const std::string& content) {
    std::string path = scratchDir() + "\\" + name;
    // Binary mode keeps "\r\n" as given; a subfolder in the name must already exist, or the run
    // aborts.
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
    return path;
}

unsigned long nowMs() { return GetTickCount(); }

void pumpFor(unsigned long ms) {
    waitFor([] { return false; }, ms);
}

bool waitFor(const std::function<bool()>& pred, unsigned long timeoutMs) {
    const unsigned long start = nowMs();
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        // Tested after the queue is drained and before the clock, so even a zero timeout checks
        // once.
        if (pred()) return true;
        // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 gives 32
        // ms.
        if (nowMs() - start >= timeoutMs) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

int openMciDevices() {
    char ret[64] = {};
    // -1 keeps a failed query distinct from zero open devices.
    if (mciSendStringA("sysinfo all quantity open", ret, sizeof ret, nullptr) != 0) return -1;
    return std::atoi(ret);
}

std::string mciMode(unsigned deviceId) {
    MCI_STATUS_PARMS p{};
    p.dwItem = MCI_STATUS_MODE;
    if (mciSendCommandA(deviceId, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&p)) != 0)
        return "(no device)";
    switch (p.dwReturn) {
    case MCI_MODE_PLAY: return "playing";
    case MCI_MODE_PAUSE: return "paused";
    case MCI_MODE_STOP: return "stopped";
    case MCI_MODE_OPEN: return "open";
    case MCI_MODE_SEEK: return "seeking";
    default: return "mode " + std::to_string(p.dwReturn);
    }
}

} // namespace previewtest
