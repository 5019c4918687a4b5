// Hostile registry files, each read by the three readers of system.reg: the
// wizard's port search, norvane --check and the USB watcher. Each must give
// the same answer, within bounded time and memory, and a file that could not
// be read whole is never replaced. Every reader runs in a child process of
// its own, as a user whom a mode-000 file stops (nobody, when the test runs as
// root), under an alarm and, where no sanitizer needs the address space, a
// memory limit.
#include <grp.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "link/port_discovery.h"
#include "platform/notes/end_notes.h"
#include "platform/reg/registry_file.h"
#include "platform/usb/usb_devices.h"
#include "platform/usb/usb_watcher.h"
#include "tests/platform/fake_usb_tree.h"
#include "tests/support/child_output.h"
#include "tests/support/pty_pair.h"

namespace {

using norvane::testsupport::ChildResult;
using norvane::testsupport::CollectChild;

constexpr uid_t kNobody = 65534;
constexpr unsigned kSecondsAllowed = 30;
constexpr rlim_t kBytesAllowed = rlim_t{1} << 30;
constexpr char kDataKey[] = "SYSTEM\\CurrentControlSet\\Enum\\R32\\DATA";
constexpr char kFullDataSection[] =
    "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\R32\\DATA]\n";

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kLimitMemory = false;  // the sanitizers reserve terabytes of address space
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kLimitMemory = false;
#else
constexpr bool kLimitMemory = true;
#endif
#else
constexpr bool kLimitMemory = true;
#endif

// Runs `body` in a child process as the runner, bounded in time and memory;
// what it returns, or writes to its standard output, comes back.
ChildResult RunBounded(const std::function<std::string()>& body) {
  int out[2];
  if (::pipe(out) != 0) return {};
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(out[1], 2);
    ::close(out[0]);
    ::alarm(kSecondsAllowed);
    if (kLimitMemory) {
      const rlimit limit{kBytesAllowed, kBytesAllowed};
      ::setrlimit(RLIMIT_AS, &limit);
    }
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
      _exit(126);
    }
    const std::string answer = body();
    std::fputs(answer.c_str(), stdout);
    std::fflush(stdout);
    _exit(0);
  }
  ::close(out[1]);
  return CollectChild(pid, out[0]);
}

// The data port the wizard's search reads, and its notes.
std::string WizardAnswer() {
  char text[256] = {};
  int port = 0;
  std::string answer = "none";
  if (norvane::link::ReadRegistryText(norvane::platform::HKEY_LOCAL_MACHINE, kDataKey, "Port000",
                                      text, sizeof text) &&
      norvane::link::PortOfText(text, &port)) {
    answer = "COM" + std::to_string(port);
  }
  for (const std::string& note : norvane::platform::EndNotes()) answer += "\nnote: " + note;
  return answer;
}

// The data port that norvane --check reports.
std::string CheckAnswer(const std::string& output) {
  const std::size_t at = output.find("data port: ");
  if (at == std::string::npos) return "(no data port line)";
  const std::size_t begin = at + 11;
  const std::size_t end = output.find_first_of(" :\n", begin);
  return output.substr(begin, end - begin);
}

std::string FirstLine(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

// What the case leaves at system.reg, to be compared before and after.
struct FileLook {
  bool exists = false;
  ino_t inode = 0;
  mode_t mode = 0;
  off_t size = 0;
  bool operator==(const FileLook&) const = default;
};

FileLook LookAt(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return {};
  return FileLook{true, st.st_ino, st.st_mode, st.st_size};
}

std::string Deep(std::size_t levels) {
  std::string key = "[HKEY_LOCAL_MACHINE";
  key.reserve(key.size() + 2 * levels + 2);
  for (std::size_t i = 0; i < levels; ++i) key += "\\a";
  return key + "]\n\"x\"=\"y\"\n";
}

struct HostileCase {
  const char* name;
  std::function<void(const std::string& file)> make;
  const char* answer;  // the data port every reader reads from the file
  bool readable;       // whether the watcher may rewrite it
  const char* note;    // what the wizard notes about it; "" for nothing
};

void PrintTo(const HostileCase& c, std::ostream* os) {
  *os << c.name;
}

std::string DataPorts(std::initializer_list<const char*> values) {
  std::string section = kFullDataSection;
  for (const char* v : values) section += std::string("\"Port000\"=\"") + v + "\"\n";
  return section;
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

const HostileCase kCases[] = {
    {"DeepKey",
     [](const std::string& f) { WriteFile(f, "REGEDIT4\n" + Deep(200000) + DataPorts({"COM5"})); },
     "COM5", true, "deeper than 512 levels"},
    {"Fifo", [](const std::string& f) { ::mkfifo(f.c_str(), 0600); }, "none", false,
     "not a regular file"},
    {"DevZero", [](const std::string& f) { std::filesystem::create_symlink("/dev/zero", f); },
     "none", false, "not a regular file"},
    {"Oversized",
     [](const std::string& f) {
       WriteFile(f, "REGEDIT4\n" + DataPorts({"COM5"}));
       std::filesystem::resize_file(f, norvane::platform::kMaxRegistryFileSize + 1);
     },
     "none", false, "larger than 64 MiB"},
    {"Unreadable",
     [](const std::string& f) {
       WriteFile(f, "REGEDIT4\n" + DataPorts({"COM5"}));
       ::chmod(f.c_str(), 0);
     },
     "none", false, "could not be read whole"},
    {"DuplicateSections",
     [](const std::string& f) {
       WriteFile(f, "REGEDIT4\n" + DataPorts({"COM5"}) + "\n" + DataPorts({"COM7"}));
     },
     "COM7", true, ""},
    {"DuplicateValues",
     [](const std::string& f) {
       WriteFile(f, "REGEDIT4\n" + DataPorts({"COM5", "COM7"}));
     },
     "COM7", true, ""},
};

class HostileRegistry : public ::testing::TestWithParam<HostileCase> {
 protected:
  void SetUp() override {
    prefix_ = tree_.root() + "/prefix";
    std::filesystem::create_directories(prefix_ + "/dosdevices");
    std::filesystem::create_directories(prefix_ + "/drive_c");
    file_ = prefix_ + "/system.reg";
    ::setenv("NORVANE_PREFIX", prefix_.c_str(), 1);
  }
  void TearDown() override { ::unsetenv("NORVANE_PREFIX"); }

  // The prefix and the fake tree belong to the runner, as a user's own do.
  void HandOver() {
    if (::geteuid() != 0) return;
    ::chown(tree_.root().c_str(), kNobody, kNobody);
    for (const auto& e : std::filesystem::recursive_directory_iterator(tree_.root())) {
      ::lchown(e.path().c_str(), kNobody, kNobody);
    }
  }

  norvane::platform::test::FakeUsbTree tree_;
  std::string prefix_;
  std::string file_;
};

TEST_P(HostileRegistry, EveryReaderGivesTheSameAnswerAndNothingUnreadIsReplaced) {
  const HostileCase& c = GetParam();
  c.make(file_);
  HandOver();
  const FileLook before = LookAt(file_);

  const ChildResult wizard = RunBounded(WizardAnswer);
  ASSERT_EQ(wizard.status, 0) << "the wizard's reader was stopped (time or memory)";
  EXPECT_EQ(FirstLine(wizard.output), c.answer);
  if (*c.note != '\0') {
    EXPECT_NE(wizard.output.find(c.note), std::string::npos) << wizard.output;
  }

  const ChildResult check = RunBounded([] {
    ::setenv("NORVANE_SYSFS_ROOT", "/nonexistent", 1);
    ::unsetenv("NORVANE_USB_ID");
    ::execl(NORVANE_PATH, NORVANE_PATH, "--check", static_cast<char*>(nullptr));
    return std::string("cannot run norvane");
  });
  ASSERT_NE(check.status, -1) << "--check was stopped (time or memory):\n" << check.output;
  EXPECT_EQ(CheckAnswer(check.output), c.answer) << check.output;

  // The watcher, with the handset plugged in, announces COM3 where it can.
  norvane::testsupport::PtyPair data, modem;
  tree_.AddUsbDevice("1-1", "1a2b", "3c4d");
  tree_.AddTty("1-1", "00", "ttyACM0", data.slave());
  tree_.AddTty("1-1", "02", "ttyACM1", modem.slave());
  HandOver();
  const ChildResult watcher = RunBounded([this] {
    std::string error;
    const auto ids = norvane::platform::ParseUsbHandsetIds("1A2B:3C4D", "00", "02", &error);
    norvane::platform::UsbWatcher watching(*ids, tree_.sysfs(), tree_.dev(), prefix_);
    if (!watching.Start(&error)) return "not started: " + error;
    const std::string answer = WizardAnswer();
    watching.Stop();
    return answer;
  });
  ASSERT_EQ(watcher.status, 0) << "the watcher was stopped (time or memory)";
  if (c.readable) {
    EXPECT_EQ(FirstLine(watcher.output), "COM3") << "the value the wizard reads is the one written";
    if (std::string(c.name) == "DeepKey") {
      std::ifstream in(file_);
      std::string first, second;
      std::getline(in, first);
      std::getline(in, second);
      EXPECT_EQ(second.size(), Deep(200000).find('\n')) << "the deep key's line is kept";
    }
  } else {
    EXPECT_EQ(FirstLine(watcher.output), "none") << watcher.output;
    EXPECT_NE(watcher.output.find("not announced: " + file_), std::string::npos)
        << "the watcher says why:\n"
        << watcher.output;
    EXPECT_EQ(LookAt(file_), before) << "a file that could not be read is left as it is";
  }
}

INSTANTIATE_TEST_SUITE_P(Files, HostileRegistry, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
