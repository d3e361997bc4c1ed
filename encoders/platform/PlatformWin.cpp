// File operations for Windows: replacing rename and file identity.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "Job.h"

namespace vexa::enc {
namespace {

std::string lastErrorText() {
  const DWORD code = GetLastError();
  char buf[256] = {};
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buf,
                           sizeof buf, nullptr);
  while (n > 0 && (buf[n - 1] == '\r' || buf[n - 1] == '\n' || buf[n - 1] == '.' || buf[n - 1] == ' ')) buf[--n] = 0;
  if (n == 0) return "error " + std::to_string(code);
  return buf;
}

bool identity(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
  HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const BOOL ok = GetFileInformationByHandle(h, &info);
  CloseHandle(h);
  return ok != FALSE;
}

} // namespace

bool replaceFile(const std::string& from, const std::string& to, std::string& error) {
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  error = lastErrorText();
  return false;
}

bool removeFile(const std::string& path) { return DeleteFileA(path.c_str()) != FALSE; }

bool sameFile(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION ia, ib;
  if (!identity(a, ia) || !identity(b, ib)) return false;
  return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
         ia.nFileIndexLow == ib.nFileIndexLow;
}

int processorsAllowed() {
  DWORD_PTR process = 0, system = 0;
  int n = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system))
    for (; process; process &= process - 1) ++n;
  if (n > 0) return n;
  SYSTEM_INFO si;
  GetSystemInfo(&si);
  return si.dwNumberOfProcessors > 0 ? static_cast<int>(si.dwNumberOfProcessors) : 1;
}

namespace {

class WinGrowingFile : public GrowingFile {
 public:
  explicit WinGrowingFile(HANDLE h) : h_(h) {}
  ~WinGrowingFile() override { CloseHandle(h_); }
  size_t readAt(uint64_t offset, void* dst, size_t n) override {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(n, 1u << 30));
    if (!ReadFile(h_, dst, want, &got, &at)) return 0;  // ERROR_HANDLE_EOF among them
    return got;
  }
  uint64_t size() override {
    LARGE_INTEGER s;
    return GetFileSizeEx(h_, &s) ? static_cast<uint64_t>(s.QuadPart) : 0;
  }

 private:
  HANDLE h_;
};

} // namespace

std::unique_ptr<GrowingFile> openGrowingFile(const std::string& path) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<WinGrowingFile>(h);
}

namespace {

class WinHelperRank : public HelperRank {
 public:
  ~WinHelperRank() override {
    for (HANDLE h : helpers_) CloseHandle(h);
  }
  // The lock is let go before the helper is lowered: lift() must not wait on a helper that
  // is starved while holding it. One lowered after lift() went by lifts itself.
  void lower() override {
    HANDLE self = nullptr;
    {
      std::lock_guard<std::mutex> lk(m_);
      if (lifted_) return;  // a helper that starts after the end stays where the main worker is
      if (!DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self,
                           THREAD_SET_INFORMATION | THREAD_QUERY_INFORMATION, FALSE, 0))
        return;
      helpers_.push_back(self);
    }
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_IDLE);
    if (lifted_) SetThreadPriority(GetCurrentThread(), liftedTo_);
  }
  void lift() override {
    liftedTo_ = GetThreadPriority(GetCurrentThread());
    lifted_ = true;
    std::lock_guard<std::mutex> lk(m_);
    for (HANDLE h : helpers_) SetThreadPriority(h, liftedTo_);
  }

 private:
  std::mutex m_;  // held by helpers only before they are lowered
  std::vector<HANDLE> helpers_;
  std::atomic<int> liftedTo_{THREAD_PRIORITY_NORMAL};
  std::atomic<bool> lifted_{false};
};

// A semaphore: releasing it is one call that never waits.
class WinDoorbell : public Doorbell {
 public:
  WinDoorbell() : h_(CreateSemaphoreW(nullptr, 0, 0x7fffffff, nullptr)) {
    if (!h_) throw std::runtime_error("no semaphore: " + lastErrorText());
  }
  ~WinDoorbell() override { CloseHandle(h_); }
  void ring(int times) override { ReleaseSemaphore(h_, times, nullptr); }
  void wait() override { WaitForSingleObject(h_, INFINITE); }

 private:
  HANDLE h_;
};

} // namespace

std::unique_ptr<HelperRank> makeHelperRank() { return std::make_unique<WinHelperRank>(); }
std::unique_ptr<Doorbell> makeDoorbell() { return std::make_unique<WinDoorbell>(); }

} // namespace vexa::enc
