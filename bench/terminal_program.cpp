/*
 * Forks a program onto the slave of a new pty and collects, through the master, what it draws.
 * Start comes first; after it the reading methods, and Type when its write cannot go on, pass
 * through ReadOnce, the one place that updates the output, the time of the last byte and the burst
 * count. Times count from the stopwatch reset just before the fork. Two free functions pick the
 * wizard's path and read a process's CPU time.
 */
#include "bench/terminal_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace norvane::bench {

TerminalProgram::~TerminalProgram() {
  Kill();
}

bool TerminalProgram::Start(const std::string& path, const std::vector<std::string>& args,
                            const std::vector<std::string>& env, int columns, int rows,
                            std::string* error) {
  // O_CLOEXEC keeps the master out of the started program: a copy held there would keep the
  // terminal alive after Kill closes this one.
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
    *error = std::string("no pty: ") + std::strerror(errno);
    return false;
  }
  const char* slaveName = ::ptsname(master_);
  if (slaveName == nullptr) {
    *error = "no pty slave";
    return false;
  }
  // Copied because ptsname returns a static buffer that a later call may overwrite.
  const std::string slave = slaveName;
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  // Everything the child needs is made before it exists: after fork it only
  // makes system calls.
  std::vector<std::string> argStore = {path};
  argStore.insert(argStore.end(), args.begin(), args.end());
  // The pointers are taken only once the strings are all in place, as a growing vector would move
  // them.
  std::vector<char*> argv, envp;
  for (std::string& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStore = env;
  for (std::string& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);

  watch_ = Stopwatch();
  pid_ = ::fork();
  if (pid_ < 0) {
    *error = std::string("fork: ") + std::strerror(errno);
    return false;
  }
  if (pid_ == 0) {
    ::setsid();
    const int fd = ::open(slave.c_str(), O_RDWR);  // the session's controlling terminal
    if (fd < 0) ::_exit(127);
    ::ioctl(fd, TIOCSWINSZ, &size);
    ::dup2(fd, 0);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    // If the slave itself landed on 0, 1 or 2, closing it would take away a standard stream.
    if (fd > 2) ::close(fd);
    ::execve(path.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  return true;
}

bool TerminalProgram::ReadOnce(double ms) {
  pollfd p{master_, POLLIN, 0};
  // Rounds up to whole milliseconds: 0.3 becomes 1, 5 stays 5. Cut down to 0, a short rest would
  // make the callers spin.
  const int ready = ::poll(&p, 1, static_cast<int>(ms < 0 ? 0 : ms + 0.999));
  if (ready <= 0) return false;
  char buffer[65536];
  bool any = false;
  // The master is non-blocking, so this drains what is there and ends when a read would block or
  // the slave has hung up.
  for (;;) {
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    const double now = watch_.Seconds();
    // Chunks at 10, 12 and 20 ms make two bursts: the 8 ms gap reaches kBurstGapMs, the 2 ms gap
    // does not.
    if (lastOutput_ < 0 || (now - lastOutput_) * 1000 >= kBurstGapMs) ++bursts_;
    lastOutput_ = now;
    output_.append(buffer, static_cast<std::size_t>(n));
    any = true;
  }
  if (!any && (p.revents & (POLLHUP | POLLERR))) {
    // The program has gone (or has not opened its terminal yet): no busy loop.
    ::poll(nullptr, 0, 1);
  }
  return any;
}

bool TerminalProgram::ReadUntil(const std::function<bool(const std::string&)>& done, double maxMs) {
  const double end = watch_.Seconds() + maxMs / 1000;
  // Tested before the deadline, so text that has already been read counts even with no time left.
  while (!done(output_)) {
    const double left = (end - watch_.Seconds()) * 1000;
    if (left <= 0) return false;
    ReadOnce(left < 50 ? left : 50);
  }
  return true;
}

bool TerminalProgram::ReadUntilQuiet(double quietMs, double maxMs) {
  const double start = watch_.Seconds();
  double since = start;
  for (;;) {
    const double now = watch_.Seconds();
    if ((now - start) * 1000 >= maxMs) return false;
    // With quietMs 200 and the last output 150 ms ago, 50 ms are left to wait. The quiet is
    // counted from this call at the earliest, not from output read before it.
    const double wait = quietMs - (now - since) * 1000;
    if (wait <= 0) return true;
    if (ReadOnce(wait)) since = watch_.Seconds();
  }
}

void TerminalProgram::ReadFor(double ms) {
  const double end = watch_.Seconds() + ms / 1000;
  for (double left = ms; left > 0; left = (end - watch_.Seconds()) * 1000) ReadOnce(left);
}

void TerminalProgram::Type(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // A write may take only part of the bytes; done marks where the next one resumes.
    const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      return;
    } else {
      ReadOnce(1);  // make room: the program may be blocked writing
    }
  }
}

void TerminalProgram::Kill() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // Makes a second Kill, such as the destructor's, leave the pid alone.
    pid_ = -1;
  }
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

std::string WizardPath(const char* built) {
  const char* other = std::getenv("NORVANE_BENCH_WIZARD");
  return other != nullptr && *other != '\0' ? other : built;
}

double ProcessCpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command's name may itself hold spaces and parentheses, so the last one ends it.
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  // After the command's name: state is field 3, utime and stime fields 14
  // and 15.
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && (fields >> field); ++i) {
    if (i == 14) utime = std::strtoull(field.c_str(), nullptr, 10);
    if (i == 15) stime = std::strtoull(field.c_str(), nullptr, 10);
  }
  const long ticks = ::sysconf(_SC_CLK_TCK);
  // At 100 ticks a second, utime 150 and stime 50 give 2 seconds.
  return ticks > 0 ? static_cast<double>(utime + stime) / static_cast<double>(ticks) : -1;
}

}  // namespace norvane::bench
