// File operations for POSIX systems (the native build of the logic and its tests).
#include <sys/stat.h>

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
