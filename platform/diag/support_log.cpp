#include "platform/diag/support_log.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <utility>

#include "platform/clock/calendar.h"
#include "platform/clock/clock.h"
#include "platform/fd/unique_fd.h"
#include "platform/prefix/machine_prefix.h"

namespace norvane::platform {
namespace {

struct Log {
  std::mutex lock;
  std::vector<std::string> header;
  std::function<std::vector<std::string>()> makeHeader;  // made into `header` at the start
  std::string path;   // the log of this run; empty before it started
  bool open = false;  // records go to it (it is opened for each, so no descriptor stays)
};

Log& TheLog() {
  static Log log;
  return log;
}

std::string Now(const char* format) {
  return CalendarTimeText(format);
}

// Control bytes and bytes above 0x7E as \xNN, so that one record stays one line.
std::string Printable(const std::string& text) {
  std::string out;
  for (const unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

void WriteLine(Log& log, const std::string& text) {
  if (!log.open) return;
  const UniqueFd file(::open(log.path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
  const int fd = file.Get();
  if (!file) return;
  char tick[32];
  std::snprintf(tick, sizeof tick, " [%10u] ", static_cast<unsigned>(GetTickCount()));
  const std::string line = Now("%Y-%m-%d %H:%M:%S") + tick + Printable(text) + "\n";
  std::size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
}

// Keeps the newest `keep` logs of the folder (their names sort by time).
void Prune(const std::string& dir, int keep) {
  std::vector<std::string> logs;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name.rfind("norvane-", 0) == 0 && name.size() > 4 &&
          name.compare(name.size() - 4, 4, ".log") == 0) {
        logs.push_back(name);
      }
    }
    ::closedir(d);
  }
  std::sort(logs.begin(), logs.end());
  for (std::size_t i = 0; i + keep < logs.size(); ++i) ::unlink((dir + "/" + logs[i]).c_str());
}

}  // namespace

void SetSupportLogHeader(std::vector<std::string> lines) {
  Log& log = TheLog();
  std::lock_guard hold(log.lock);
  log.header = std::move(lines);
  log.makeHeader = nullptr;
}

void SetSupportLogHeaderMaker(std::function<std::vector<std::string>()> makeLines) {
  Log& log = TheLog();
  std::lock_guard hold(log.lock);
  log.header.clear();
  log.makeHeader = std::move(makeLines);
}

void StartSupportLog() {
  Log& log = TheLog();
  std::lock_guard hold(log.lock);
  const std::string root = MachinePrefix::Root();
  std::string error;
  if (root.empty()) return;
  const std::string dir = root + "/logs";
  // Once per run: a log already open in this prefix goes on.
  if (log.open && log.path.rfind(dir + "/", 0) == 0) return;
  log.open = false;
  log.path.clear();
  if (!MakePrivateDirectory(dir, &error)) return;
  const std::string stem = dir + "/norvane-" + Now("%Y%m%d-%H%M%S");
  for (int n = 1; n < 100 && !log.open; ++n) {
    const std::string path = n == 1 ? stem + ".log" : stem + "-" + std::to_string(n) + ".log";
    UniqueFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!file) continue;
    file.Reset();
    log.path = path;
    log.open = true;
  }
  if (!log.open) return;
  Prune(dir, kSupportLogsKept);
  if (log.makeHeader) {
    log.header = log.makeHeader();
    log.makeHeader = nullptr;
  }
  for (const std::string& line : log.header) WriteLine(log, line);
}

void NoteInSupportLog(const std::string& text) {
  Log& log = TheLog();
  std::lock_guard hold(log.lock);
  WriteLine(log, text);
}

void NotePhaseInSupportLog(const std::string& phase, std::uint32_t resultCode) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%X", resultCode);
  NoteInSupportLog(phase + ": result " + code);
}

std::string FinishSupportLog(const std::string& outcome, const std::string& cause) {
  Log& log = TheLog();
  std::lock_guard hold(log.lock);
  if (!log.open) return {};
  WriteLine(log, "end: " + outcome);
  if (!cause.empty()) WriteLine(log, "cause: " + cause);
  log.open = false;
  return log.path;
}

std::string SupportLogPath() {
  Log& log = TheLog();
  std::lock_guard hold(log.lock);
  return log.path;
}

void ResetSupportLog() {
  Log& log = TheLog();
  std::lock_guard hold(log.lock);
  log.open = false;
  log.path.clear();
}

}  // namespace norvane::platform
