// A machine prefix that another user could write, or one where the wizard's
// lock cannot be made: the wizard, norvane --check and hv82tl-sim refuse it
// with status 3 and a message naming the path (and its mode), before any port
// is opened and before anything is written into the prefix.
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/child_output.h"
#include "tests/support/pty_pair.h"
#include "tests/support/scratch_dir.h"

namespace {

using norvane::testsupport::ChildResult;
using norvane::testsupport::CollectChild;

// Spoils a scratch prefix in one way, starts the programs on it as child processes, and judges
// each run by its exit status, its combined output and what it left behind. SetUp builds a sound
// prefix around two ptys, the parameter's function damages it, and the programs then run in turn
// on that same damaged prefix. Contact with a port is seen from the master ends of the ptys, which
// stay open in the test process.
constexpr uid_t kNobody = 65534;

// Output and errors share one pipe, so a caller can search a single text. The alarm set in the
// child survives execv: a program that hangs is ended by SIGALRM after 30 seconds instead of
// blocking the test run.
ChildResult RunProgram(const std::vector<std::string>& argv, const std::string& prefix) {
  int out[2];
  if (::pipe(out) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(out[1], 2);
    ::close(out[0]);
    ::setenv("NORVANE_PREFIX", prefix.c_str(), 1);
    ::setenv("NORVANE_SYSFS_ROOT", "/nonexistent", 1);
    ::unsetenv("NORVANE_USB_ID");
    ::alarm(30);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied from
    // the test process, and 127 cannot be mistaken for the expected 3.
    _exit(127);
  }
  ::close(out[1]);
  return CollectChild(pid, out[0]);
}

struct RefusalCase {
  const char* name;
  // Spoils the prefix at `root`; returns the path the message must name.
  std::function<std::string(const std::string& root)> spoil;
  const char* says;   // what the message says of it
  // Also decides whether the absence of norvane.lock is checked after each run.
  bool everyProgram;  // false: only the wizard (the others take no lock)
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.name;
}

// Each row departs from SetUp's sound prefix in one respect, so a refusal can be traced to that
// cause.
const RefusalCase kCases[] = {
    {"PrefixMode777",
     [](const std::string& root) {
       ::chmod(root.c_str(), 0777);
       return root;
     },
     "mode 0777", true},
    {"DosdevicesGroupWritable",
     [](const std::string& root) {
       ::chmod((root + "/dosdevices").c_str(), 0770);
       return root + "/dosdevices";
     },
     "mode 0770", true},
    {"PrefixOwnedByAnotherUser",
     [](const std::string& root) {
       ::chown(root.c_str(), kNobody, kNobody);
       return root;
     },
     "is owned by user 65534", true},
    {"NoLockBecauseDriveCIsAFile",
     [](const std::string& root) {
       // remove deletes the directory because SetUp left it empty. With a plain file of that name
       // in its place, no path below drive_c can be created.
       std::filesystem::remove(root + "/drive_c");
       std::ofstream(root + "/drive_c") << "x";
       return root;
     },
     "the wizard does not start", false},
};

class PrefixRefusal : public ::testing::TestWithParam<RefusalCase> {
 protected:
  // The modes are set by chmod after the directories are made, so the starting point is 0700
  // whatever the umask of the test run.
  void SetUp() override {
    root_ = scratch_.path() + "/prefix";
    std::filesystem::create_directories(root_ + "/dosdevices");
    std::filesystem::create_directories(root_ + "/drive_c");
    ::chmod(root_.c_str(), 0700);
    ::chmod((root_ + "/dosdevices").c_str(), 0700);
    std::ofstream(root_ + "/system.reg")
        << "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\R32\\DATA]\n"
           "\"Port000\"=\"COM5\"\n\n[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\R32\\"
           "MODEM]\n\"Port000\"=\"COM6\"\n";
    std::filesystem::create_symlink(data_.slave(), root_ + "/dosdevices/com5");
    std::filesystem::create_symlink(modem_.slave(), root_ + "/dosdevices/com6");
  }

  // Nothing reached either port.
  bool PortsUntouched() {
    // A byte written to a slave would make read return 1 here, so a negative result from both
    // masters means no data arrived.
    char byte;
    return ::read(data_.master(), &byte, 1) < 0 && ::read(modem_.master(), &byte, 1) < 0;
  }

  norvane::testsupport::ScratchDir scratch_;
  norvane::testsupport::PtyPair data_, modem_;
  std::string root_;
};

TEST_P(PrefixRefusal, EveryProgramEndsWithStatus3BeforeAnyPortIsOpened) {
  const RefusalCase& c = GetParam();
  // Must come before spoil: without root the chown would fail and leave a sound prefix behind.
  if (std::string(c.name) == "PrefixOwnedByAnotherUser" && ::geteuid() != 0) {
    GTEST_SKIP() << "only root can give the prefix to another user";
  }
  const std::string path = c.spoil(root_);
  std::vector<std::vector<std::string>> programs = {{NORVANE_PROGRAM}};
  if (c.everyProgram) {
    programs.push_back({NORVANE_PROGRAM, "--check"});
    programs.push_back({HV82TL_SIM_PROGRAM, "--package", NORVANE_PACKAGE_FILE});
  }
  for (const auto& argv : programs) {
    const ChildResult run = RunProgram(argv, root_);
    const std::string what = argv.size() > 1 ? argv[0] + " " + argv[1] : argv[0];
    EXPECT_EQ(run.status, 3) << what << ":\n" << run.output;
    // The trailing space pins the end of the path: ".../prefix " is not satisfied by a message
    // about ".../prefix/dosdevices ".
    EXPECT_NE(run.output.find(path + " "), std::string::npos) << what << ":\n" << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << what << ":\n" << run.output;
    if (c.everyProgram) {
      EXPECT_FALSE(std::filesystem::exists(root_ + "/norvane.lock"))
          << what << ": nothing is written into a prefix that others can write";
    }
  }
  EXPECT_TRUE(PortsUntouched());
}

INSTANTIATE_TEST_SUITE_P(Prefixes, PrefixRefusal, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
