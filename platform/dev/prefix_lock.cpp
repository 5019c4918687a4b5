#include "platform/dev/prefix_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/prefix/machine_prefix.h"

namespace norvane::platform {
namespace {

constexpr char kLockName[] = "norvane.lock";

flock WholeFile(short type) {
  flock region{};
  region.l_type = type;
  region.l_whence = SEEK_SET;
  region.l_start = 0;
  region.l_len = 0;  // to the end, however long the file grows
  region.l_pid = 0;  // required for open-file locks
  return region;
}

// The process id that the holder wrote, or 0 when there is none (yet).
long HolderOf(int fd) {
  char text[32] = {};
  const ssize_t n = pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return 0;
  char* end = nullptr;
  const long pid = std::strtol(text, &end, 10);
  return (end != text && pid > 0) ? pid : 0;
}

void WritePid(int fd) {
  char text[32];
  const int n = std::snprintf(text, sizeof text, "%ld\n", static_cast<long>(getpid()));
  if (ftruncate(fd, 0) == 0) {
    [[maybe_unused]] const ssize_t written = pwrite(fd, text, static_cast<std::size_t>(n), 0);
  }
}

}  // namespace

PrefixLock::Outcome PrefixLock::Take(std::unique_ptr<PrefixLock>* lock, std::string* why) {
  lock->reset();
  const std::string root = MachinePrefix::Root();
  if (root.empty()) {
    *why = "no machine prefix is known (neither NORVANE_PREFIX nor a home directory)";
    return Outcome::kUnusable;
  }
  const std::string path = root + "/" + kLockName;
  if (!MachinePrefix::Ensure()) {
    *why = "the machine prefix " + root + " could not be made: " + std::strerror(errno);
    return Outcome::kUnusable;
  }
  UniqueFd file(open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  const int fd = file.Get();
  if (!file) {
    *why = "the lock " + path + " could not be opened: " + std::strerror(errno);
    return Outcome::kUnusable;
  }
  flock region = WholeFile(F_WRLCK);
  if (fcntl(fd, F_OFD_SETLK, &region) != 0) {
    const int error = errno;
    if (error == EAGAIN || error == EACCES) {
      const long holder = HolderOf(fd);
      *why = "the machine prefix " + root + " is in use by another wizard" +
             (holder > 0 ? " (process " + std::to_string(holder) + ")" : std::string()) +
             "; only one wizard runs on a prefix at a time";
      return Outcome::kHeld;
    }
    *why = "the lock " + path + " could not be taken: " + std::strerror(error);
    return Outcome::kUnusable;
  }
  WritePid(fd);
  lock->reset(new PrefixLock(std::move(file)));
  return Outcome::kTaken;
}

// Closing the descriptor releases the lock; the file stays, for the next
// wizard to lock.
PrefixLock::~PrefixLock() = default;

bool HoldPrefixForProcess(const char* program) {
  static std::unique_ptr<PrefixLock> held;
  std::string why;
  switch (PrefixLock::Take(&held, &why)) {
    case PrefixLock::Outcome::kTaken:
      return true;
    case PrefixLock::Outcome::kHeld:
      std::fprintf(stderr, "%s: %s\n", program, why.c_str());
      return false;
    case PrefixLock::Outcome::kUnusable:
      // Without the lock a second wizard could start on the same handset in
      // the middle of a version-up: not starting is the safe answer.
      std::fprintf(stderr,
                   "%s: %s; without the lock a second wizard on this prefix would go "
                   "unnoticed, so the wizard does not start\n",
                   program, why.c_str());
      return false;
  }
  return true;
}

}  // namespace norvane::platform
