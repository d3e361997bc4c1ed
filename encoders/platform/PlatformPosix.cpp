// File operations for POSIX systems (the native build of the logic and its tests).
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "Job.h"

namespace vexa::enc {

bool replaceFile(const std::string& from, const std::string& to, std::string& error) {
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  error = std::strerror(errno);
  return false;
}

bool removeFile(const std::string& path) { return std::remove(path.c_str()) == 0; }

bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int processorsAllowed() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
  const long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<int>(n) : 1;
}

std::unique_ptr<GrowingFile> openGrowingFile(const std::string& path) {
  struct Posix : GrowingFile {
    explicit Posix(int fd) : fd(fd) {}
    ~Posix() override { ::close(fd); }
    size_t readAt(uint64_t offset, void* dst, size_t n) override {
      const ssize_t got = ::pread(fd, dst, n, static_cast<off_t>(offset));
      return got > 0 ? static_cast<size_t>(got) : 0;
    }
    uint64_t size() override {
      struct stat st;
      return fstat(fd, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
    }
    int fd;
  };
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  return std::make_unique<Posix>(fd);
}

// Natively only tests run the workers: all at the same priority.
std::unique_ptr<HelperRank> makeHelperRank() {
  struct Same : HelperRank {
    void lower() override {}
    void lift() override {}
  };
  return std::make_unique<Same>();
}

std::unique_ptr<Doorbell> makeDoorbell() {
  struct Counted : Doorbell {
    void ring(int times) override {
      {
        std::lock_guard<std::mutex> lk(m);
        rings += times;
      }
      for (int i = 0; i < times; ++i) cv.notify_one();
    }
    void wait() override {
      std::unique_lock<std::mutex> lk(m);
      cv.wait(lk, [this] { return rings > 0; });
      --rings;
    }
    std::mutex m;
    std::condition_variable cv;
    long rings = 0;
  };
  return std::make_unique<Counted>();
}

} // namespace vexa::enc
