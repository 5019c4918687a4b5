// Test fixtures of the link and the platform devices: a machine prefix of the
// test's own, pty pairs behind dosdevices/comN, and a collector of received
// chunks.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/pty_pair.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/temp_prefix.h"

namespace norvane::linktest {

using Bytes = std::vector<std::uint8_t>;

inline Bytes ToBytes(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

inline std::optional<std::string> ReadWholeFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  close(fd);
  return text;
}

inline bool WriteWholeFile(const std::string& path, const std::string& text, mode_t mode = 0644) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return false;
  const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return ok;
}

inline mode_t ModeOf(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// The machine prefix of one test (tests/support/temp_prefix.h).
using testsupport::TempPrefix;

// The pty pair the tests of several layers share.
using testsupport::PtyPair;

// Collects the chunks a serial callback receives, on any thread.
class ChunkCollector {
 public:
  struct Chunk {
    Bytes bytes;
    std::uint32_t lastError;  // the read thread's last-error value at the call
  };

  void Add(const std::uint8_t* data, std::uint32_t count, std::uint32_t lastError) {
    {
      std::lock_guard lock(mutex_);
      chunks_.push_back(Chunk{Bytes(data, data + count), lastError});
      total_ += count;
    }
    changed_.notify_all();
  }

  // Waits (in real time, bounded) until `bytes` have arrived in all.
  bool WaitForBytes(std::size_t bytes, int timeoutMs = 5000) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return total_ >= bytes; });
  }
  bool WaitForChunks(std::size_t chunks, int timeoutMs = 5000) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return chunks_.size() >= chunks; });
  }

  std::vector<Chunk> chunks() {
    std::lock_guard lock(mutex_);
    return chunks_;
  }
  Bytes All() {
    std::lock_guard lock(mutex_);
    Bytes all;
    for (const Chunk& c : chunks_) all.insert(all.end(), c.bytes.begin(), c.bytes.end());
    return all;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    chunks_.clear();
    total_ = 0;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Chunk> chunks_;
  std::size_t total_ = 0;
};

// Files of the process cannot grow beyond `bytes` while it lives: writes
// beyond fail (EFBIG) instead of raising SIGXFSZ.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &previous_);
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &previous_); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit previous_{};
};

// Waits in real time for at most `ms`, without reading any clock of the system.
inline void PauseRealTime(int ms) {
  std::mutex m;
  std::condition_variable never;
  std::unique_lock lock(m);
  never.wait_for(lock, std::chrono::milliseconds(ms), [] { return false; });
}

}  // namespace norvane::linktest
