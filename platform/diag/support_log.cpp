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
  std::string root;   // the prefix it is in
  std::string name;   // its name in the prefix's logs folder
  bool open = false;  // records go to it (it is opened for each, so no descriptor stays)
  // The last record, and how often it came again in a row since it was
  // written: a port search that meets the same refusal on every pass would
  // otherwise write it a hundred times.
  std::string last;
  unsigned repeats = 0;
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

// The prefix's logs folder, opened without following a link there: a link
// could lead the log, and the pruning, out of the prefix into any folder.
UniqueFd OpenLogsFolder(const std::string& root, bool make) {
  const UniqueFd prefix(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!prefix) return UniqueFd();
  if (make) ::mkdirat(prefix.Get(), "logs", 0700);
  return UniqueFd(::openat(prefix.Get(), "logs", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

void WriteLine(Log& log, const std::string& text) {
  if (!log.open) return;
  const UniqueFd folder = OpenLogsFolder(log.root, false);
  if (!folder) return;
  const UniqueFd file(
      ::openat(folder.Get(), log.name.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC));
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

// Writes the count of a record that came again, once something else comes.
void FlushRepeats(Log& log) {
  if (log.repeats > 0) {
    WriteLine(log,
              "(the record above came " + std::to_string(log.repeats + 1) + " times in a row)");
  }
  log.repeats = 0;
}

void WriteRecord(Log& log, const std::string& text) {
  if (!log.open) return;
  if (text == log.last) {
    ++log.repeats;
    return;
  }
  FlushRepeats(log);
  log.last = text;
  WriteLine(log, text);
}

bool Digits(const std::string& s, std::size_t at, std::size_t count) {
  if (at + count > s.size()) return false;
  for (std::size_t i = at; i < at + count; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
  }
  return true;
}

// A name this program gives its logs: norvane-YYYYMMDD-HHMMSS.log, or with
// -N before .log for a second log within the same second.
bool IsLogName(const std::string& name) {
  constexpr std::size_t kStem = 23;  // "norvane-YYYYMMDD-HHMMSS"
  if (name.size() < kStem + 4 || name.rfind("norvane-", 0) != 0 || !Digits(name, 8, 8) ||
      name[16] != '-' || !Digits(name, 17, 6) || name.compare(name.size() - 4, 4, ".log") != 0) {
    return false;
  }
  const std::size_t extra = name.size() - 4 - kStem;
  return extra == 0 || (name[kStem] == '-' && extra <= 3 && Digits(name, kStem + 1, extra - 1));
}

// Keeps the newest `keep` logs of the folder (their names sort by time). Only
// what this program writes goes: a regular file of the user's with the name
// of a log.
void Prune(int folder, int keep) {
  std::vector<std::string> logs;
  const int listed = ::dup(folder);
  if (listed < 0) return;
  DIR* d = ::fdopendir(listed);
  if (d == nullptr) {
    ::close(listed);
    return;
  }
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    struct stat st {};
    if (IsLogName(name) && ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) {
      logs.push_back(name);
    }
  }
  ::closedir(d);
  std::sort(logs.begin(), logs.end());
  for (std::size_t i = 0; i + keep < logs.size(); ++i) ::unlinkat(folder, logs[i].c_str(), 0);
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
  if (root.empty()) return;
  const std::string dir = root + "/logs";
  // Once per run: a log already open in this prefix goes on.
  if (log.open && log.root == root) return;
  log.open = false;
  log.path.clear();
  log.last.clear();
  log.repeats = 0;
  const UniqueFd folder = OpenLogsFolder(root, true);
  if (!folder) return;
  const std::string stem = "norvane-" + Now("%Y%m%d-%H%M%S");
  for (int n = 1; n < 100 && !log.open; ++n) {
    const std::string name = n == 1 ? stem + ".log" : stem + "-" + std::to_string(n) + ".log";
    UniqueFd file(::openat(folder.Get(), name.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file) continue;
    file.Reset();
    log.root = root;
    log.name = name;
    log.path = dir + "/" + name;
    log.open = true;
  }
  if (!log.open) return;
  Prune(folder.Get(), kSupportLogsKept);
  if (log.makeHeader) {
    log.header = log.makeHeader();
    log.makeHeader = nullptr;
  }
  for (const std::string& line : log.header) WriteLine(log, line);
}

void NoteInSupportLog(const std::string& text) {
  Log& log = TheLog();
  std::lock_guard hold(log.lock);
  WriteRecord(log, text);
}

void NotePhaseInSupportLog(const std::string& phase, std::uint32_t resultCode,
                           const std::string& words) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%X", resultCode);
  NoteInSupportLog(phase + ": result " + code + (words.empty() ? "" : ": " + words));
}

std::string FinishSupportLog(const std::string& outcome, const std::string& cause) {
  Log& log = TheLog();
  std::lock_guard hold(log.lock);
  if (!log.open) return {};
  FlushRepeats(log);
  // The end comes last, so that the last line tells how the run ended.
  if (!cause.empty()) WriteLine(log, "cause: " + cause);
  WriteLine(log, "end: " + outcome);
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
  log.last.clear();
  log.repeats = 0;
}

}  // namespace norvane::platform
