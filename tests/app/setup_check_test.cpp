// norvane --check and the demo package's refusal of real devices, run as the
// user runs them: the program itself in a prefix of the test's own.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "norvane/settings.h"
#include "platform/dev/comm_device.h"
#include "platform/dev/prefix_lock.h"
#include "platform/diag/failure_cause.h"
#include "platform/diag/port_diagnosis.h"
#include "tests/platform/fake_usb_tree.h"
#include "tests/support/child_output.h"
#include "tests/support/pty_pair.h"

namespace {

using norvane::testsupport::ChildResult;
using norvane::testsupport::CollectChild;

// Builds a temporary prefix around ptys, runs the real program on it as a child process, and
// compares its exit status and the wording of its output. Problems are staged from outside the
// program: device modes, descriptors and locks held by other processes, or a made-up USB tree
// passed in through the environment. The demo package test works differently, calling the platform
// library inside the test process before it runs the program. Tests that change the environment or
// the library's settings in their own process put them back, as later tests share that process.
constexpr uid_t kNobody = 65534;

// A pty pair whose slave stands in for a serial device.
using Pty = norvane::testsupport::PtyPair;

// A prefix whose DATA and MODEM keys announce COM5 and COM6, linked to the
// devices given.
class Prefix {
 public:
  // The two arguments are used as symlink targets and are not opened here, so a prefix can point
  // at any device path.
  Prefix(const std::string& data, const std::string& modem) {
    // mkdtemp replaces the X's in the string it is given, so after a successful call pattern holds
    // the name of the new directory.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "norvane-check-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data()) != nullptr ? pattern : "";
    // The prefix lies one level below the temporary directory, so paths next to it are also
    // removed at the end and the outer directory can get permissions of its own.
    root_ = dir_ + "/prefix";
    std::filesystem::create_directories(root_ + "/dosdevices");
    std::ofstream(root_ + "/system.reg")
        << "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\R32\\DATA]\n"
           "\"Port000\"=\"COM5\"\n\n[HKEY_LOCAL_"
           "MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\R32\\MODEM]\n"
           "\"Port000\"=\"COM6\"\n";
    // The link names are the lower-case forms of the COM names written to system.reg above. Both
    // parts are needed to lead from a registry key to a device.
    std::filesystem::create_symlink(data, root_ + "/dosdevices/com5");
    std::filesystem::create_symlink(modem, root_ + "/dosdevices/com6");
  }
  ~Prefix() {
    std::error_code ignored;
    // The overload with an error code is used because an exception must not leave a destructor.
    std::filesystem::remove_all(dir_, ignored);
  }
  const std::string& root() const { return root_; }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
  std::string root_;
};

// Runs norvane with `args` in `prefix`, as `uid` when given (the test may run
// as root, whom a mode-000 device does not stop).
ChildResult RunNorvane(const std::vector<std::string>& args, const std::string& prefix,
                       uid_t uid = 0, gid_t gid = 0,
                       const std::vector<std::pair<std::string, std::string>>& environment = {}) {
  int out[2];
  if (::pipe(out) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(out[1], 2);
    ::setenv("NORVANE_PREFIX", prefix.c_str(), 1);
    ::setenv("NORVANE_SYSFS_ROOT", (prefix + "/no-sysfs").c_str(), 1);
    ::unsetenv("NORVANE_USB_ID");
    // Applied after the defaults above so that a caller can replace them, as the USB tests do with
    // NORVANE_SYSFS_ROOT. This happens in the child, so the test process keeps its own
    // environment.
    for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
    if (uid != 0) {
      // The order matters: once setuid has given up root, the process may no longer change its
      // groups. Status 126 tells a failed change of user from 127, a failed exec.
      if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) _exit(126);
    }
    std::vector<char*> argv = {const_cast<char*>(NORVANE_PATH)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(NORVANE_PATH, argv.data());
    _exit(127);
  }
  ::close(out[1]);
  // The parent has closed its write end by now. Otherwise the pipe would never reach end of file,
  // even after the child has exited.
  return CollectChild(pid, out[0]);
}

TEST(SetupCheck, BothPortsOnPtysAreUsable) {
  Pty data, modem;
  Prefix prefix(data.slave(), modem.slave());
  const ChildResult run = RunNorvane({"--check"}, prefix.root());
  EXPECT_EQ(run.status, 0) << run.output;
  // With a slave at /dev/pts/3, for example, the line sought is "COM5 (dosdevices/com5 ->
  // /dev/pts/3): opens".
  EXPECT_NE(run.output.find("COM5 (dosdevices/com5 -> " + data.slave() + "): opens"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("both ports found and usable"), std::string::npos) << run.output;
}

TEST(SetupCheck, NamesThePermissionProblemAndTheDevicesGroup) {
  Pty data, modem;
  Prefix prefix(data.slave(), modem.slave());
  // Mode 0 shuts out the owner too, so the check fails for an ordinary user who owns the pty.
  ASSERT_EQ(::chmod(data.slave().c_str(), 0), 0);
  struct stat st {};
  // stat needs no permission on the device itself, so its group can still be read after the chmod.
  ASSERT_EQ(::stat(data.slave().c_str(), &st), 0);
  const group* g = ::getgrgid(st.st_gid);
  // Falls back to the number when the group id has no name on this machine.
  const std::string groupName = g != nullptr ? g->gr_name : std::to_string(st.st_gid);
  // 0 tells RunNorvane not to change the user, which is right when the test does not run as root.
  uid_t uid = 0;
  if (::geteuid() == 0) {
    // Root opens a mode-000 device all the same: check as nobody, who may
    // read the prefix.
    uid = kNobody;
    // mkdtemp creates the directory with mode 0700, so without this and the changes of owner
    // below, nobody could not get to the prefix.
    std::filesystem::permissions(
        prefix.dir(), std::filesystem::perms::owner_all | std::filesystem::perms::others_exec);
    // lchown changes the symlinks themselves; chown would follow them and change the devices. The
    // iterator does not return the top directory, which is therefore handed over separately. The
    // modem's slave goes to nobody as well, so that COM5 alone is the obstacle.
    for (const auto& e : std::filesystem::recursive_directory_iterator(prefix.dir())) {
      ::lchown(e.path().c_str(), kNobody, kNobody);
    }
    ::chown(prefix.dir().c_str(), kNobody, kNobody);
    ::chown(modem.slave().c_str(), kNobody, st.st_gid);
  }
  const ChildResult run = RunNorvane({"--check"}, prefix.root(), uid, kNobody);
  EXPECT_EQ(run.status, 1) << run.output;
  // No group may read and write a device of mode 0: joining one would not
  // help, the udev rule does.
  EXPECT_NE(run.output.find("COM5 (dosdevices/com5 -> " + data.slave() +
                            "): Permission denied; you may not read and write the device ("),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("install the udev rule"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("add yourself"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find(groupName + " group"), std::string::npos) << run.output;
}

TEST(SetupCheck, NamesTheProcessThatHoldsAPort) {
  Pty data, modem;
  Prefix prefix(data.slave(), modem.slave());
  // O_CLOEXEC keeps this descriptor out of the program under test, which would otherwise inherit
  // it and hold the port itself. O_NOCTTY stops the pty from becoming the test's controlling
  // terminal.
  const int held = ::open(modem.slave().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  // LOCK_NB makes a lock that is already taken fail the test at once instead of waiting.
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  const ChildResult run = RunNorvane({"--check"}, prefix.root());
  ::close(held);
  EXPECT_EQ(run.status, 1) << run.output;
  // The holder is the test process, so its own id must appear in the message.
  EXPECT_NE(run.output.find("COM6 is held by process " + std::to_string(::getpid())),
            std::string::npos)
      << run.output;
}

// `sleep 600 3<>/dev/ttyACM0`: a holder that takes no lock would still take
// the handset's answers; the check names it and its command.
TEST(SetupCheck, NamesAHolderThatTakesNoLock) {
  Pty data, modem;
  Prefix prefix(data.slave(), modem.slave());
  const pid_t holder = ::fork();
  if (holder == 0) {
    // Opened without O_CLOEXEC so that the descriptor survives the exec. That holds even if open
    // returns 3 itself, in which case dup2 has nothing to do.
    const int fd = ::open(data.slave().c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) _exit(1);
    ::dup2(fd, 3);
    ::execl("/bin/sleep", "sleep", "600", static_cast<char*>(nullptr));
    _exit(127);
  }
  const std::string fdLink = "/proc/" + std::to_string(holder) + "/fd/3";
  // Polls up to 500 times, 2 ms apart, so a child that never gets there costs about a second and
  // not an endless wait.
  for (int i = 0; i < 500 && ::access(fdLink.c_str(), F_OK) != 0; ++i) ::usleep(2000);
  // The exec replaced the child: its command is sleep's from then on.
  for (int i = 0; i < 500; ++i) {
    // Opened anew on each pass, because the name must be read again after the exec has changed it.
    std::ifstream comm("/proc/" + std::to_string(holder) + "/comm");
    std::string name;
    std::getline(comm, name);
    if (name == "sleep") break;
    ::usleep(2000);
  }
  const ChildResult run = RunNorvane({"--check"}, prefix.root());
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  // The holder has been killed and reaped by now, so a failed expectation leaves no sleeping
  // process behind.
  EXPECT_EQ(run.status, 1) << run.output;
  // The command appears with its argument, so the process name alone, "sleep", would not satisfy
  // this.
  EXPECT_NE(run.output.find("is also open in process " + std::to_string(holder) + " (sleep 600)"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("both ports found and usable"), std::string::npos) << run.output;
}

// Another wizard holds the machine prefix, and with it the ports: the check
// names it.
TEST(SetupCheck, NamesAnotherWizardOnThePrefix) {
  Pty data, modem;
  Prefix prefix(data.slave(), modem.slave());
  ::setenv("NORVANE_PREFIX", prefix.root().c_str(), 1);
  // Has to outlive the run below: the lock is held by this object, inside the test process.
  std::unique_ptr<norvane::platform::PrefixLock> lock;
  std::string why;
  // Take receives no path, so NORVANE_PREFIX is set in this process just for the call. RunNorvane
  // sets the variable again for its child.
  ASSERT_EQ(norvane::platform::PrefixLock::Take(&lock, &why),
            norvane::platform::PrefixLock::Outcome::kTaken)
      << why;
  ::unsetenv("NORVANE_PREFIX");
  const ChildResult run = RunNorvane({"--check"}, prefix.root());
  EXPECT_NE(
      run.output.find("another wizard runs: the machine prefix " + prefix.root() +
                      " is in use by another wizard (process " + std::to_string(::getpid()) + ")"),
      std::string::npos)
      << run.output;
}

// The kernel's USB tree as the tests lay it: what --check says about the
// handset's ids and its device nodes, in the user's words.
class SetupCheckUsb : public ::testing::Test {
 protected:
  // An empty usbId leaves NORVANE_USB_ID unset, the state in which the program has to suggest an
  // id.
  ChildResult Check(const std::string& usbId) {
    std::vector<std::pair<std::string, std::string>> env = {{"NORVANE_SYSFS_ROOT", tree.sysfs()},
                                                            {"NORVANE_DEV_ROOT", tree.dev()}};
    if (!usbId.empty()) env.emplace_back("NORVANE_USB_ID", usbId);
    // Names a directory that was never created, such as ".../prefix-empty" beside ".../prefix", so
    // no registry file or COM link can supply the ports. What the program finds comes from the USB
    // tree.
    return RunNorvane({"--check"}, prefix.root() + "-empty", 0, 0, env);
  }
  Pty data, modem;
  // Members are built in the order of their declaration, so the ptys must stand before the prefix
  // that reads their slave paths.
  Prefix prefix{data.slave(), modem.slave()};
  norvane::platform::test::FakeUsbTree tree;
};

TEST_F(SetupCheckUsb, ATtyWithoutItsNodeIsToldAsSuch) {
  tree.AddUsbDevice("1-1", "1a2b", "3c4d");
  tree.AddTty("1-1", "00", "ttyACM0", data.slave());
  tree.AddTty("1-1", "02", "ttyACM1", modem.slave());
  // Takes away the name under the device root only. The sysfs side still lists ttyACM0, which is
  // the contradiction the message has to explain.
  std::filesystem::remove(tree.dev() + "/ttyACM0");
  const ChildResult run = Check("1a2b:3c4d");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("data port: the handset's ttyACM0 (interface 00) has no device node " +
                            tree.dev() + "/ttyACM0: udev did not make it"),
            std::string::npos)
      << run.output;
  // The handset was found by its USB id, so advice about registry keys would send the user the
  // wrong way.
  EXPECT_EQ(run.output.find("Port000"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("system.reg"), std::string::npos) << run.output;
  // "00|02" are the interface numbers given to the two AddTty calls above.
  EXPECT_NE(run.output.find("ENV{ID_USB_INTERFACE_NUM}==\"00|02\", TAG+=\"uaccess\", "
                            "ENV{ID_MM_DEVICE_IGNORE}=\"1\""),
            std::string::npos)
      << "the rule line for the handset found\n"
      << run.output;
}

TEST_F(SetupCheckUsb, SuggestsTheIdOfADeviceWithTwoSerialInterfaces) {
  tree.AddUsbDevice("1-1", "1a2b", "3c4d");
  tree.AddTty("1-1", "00", "ttyACM0", data.slave());
  tree.AddTty("1-1", "02", "ttyACM1", modem.slave());
  // The counterexample: a device with a single serial interface cannot provide both a data and a
  // modem port, so its id must not be suggested.
  tree.AddUsbDevice("1-2", "0403", "6001");
  tree.AddTty("1-2", "00", "ttyUSB0", data.slave());
  const ChildResult run = Check("");
  EXPECT_NE(run.output.find("set NORVANE_USB_ID=1a2b:3c4d"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("NORVANE_USB_ID=0403:6001"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("ATTRS{idVendor}==\"1a2b\", ATTRS{idProduct}==\"3c4d\""),
            std::string::npos)
      << run.output;
}

TEST_F(SetupCheckUsb, AnIdThatMatchesNothingIsSaidAndWhatIsThereListed) {
  tree.AddUsbDevice("1-2", "0403", "6001");
  tree.AddTty("1-2", "00", "ttyUSB0", data.slave());
  const ChildResult run = Check("1a2b:3c4d");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("no USB serial device has the id 1a2b:3c4d (those there are listed "
                            "above"),
            std::string::npos)
      << run.output;
  // The spaces belong to the listing's column layout, so a change of the padding fails this check.
  EXPECT_NE(run.output.find("ttyUSB0    0403:6001 interface 00"), std::string::npos) << run.output;
}

// A malformed NORVANE_USB_ID is a bad setting: the status the README gives
// for those, not "the handset cannot be reached".
TEST_F(SetupCheckUsb, AMalformedIdEndsWithTheStatusOfBadSettings) {
  // The same digits as the id used elsewhere, but without the colon between vendor and product.
  const ChildResult run = Check("1a2b3c4d");
  EXPECT_EQ(run.status, 3) << run.output;
  EXPECT_NE(run.output.find("NORVANE_USB_ID"), std::string::npos) << run.output;
}

// The wizard draws on standard output: redirected to a file, it says so and
// does not start (the screen is not drawn into the file).
TEST(ProgramTerminal, NeedsATerminalOnStandardOutput) {
  Pty data, modem;
  Prefix prefix(data.slave(), modem.slave());
  // No option is given, so this starts the wizard. RunNorvane already connects standard output to
  // a pipe, which provides the condition under test.
  const ChildResult run = RunNorvane({}, prefix.root());
  EXPECT_EQ(run.status, 3) << run.output;
  EXPECT_NE(run.output.find("standard output is not a terminal"), std::string::npos) << run.output;
  // An escape character and "[" open a terminal control sequence, so their absence shows that no
  // drawing began.
  EXPECT_EQ(run.output.find("\x1b["), std::string::npos) << "drew the screen";
}

struct OptionCase {
  friend void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.says; }
  std::vector<std::string> args;
  int status;
  // A substring of the combined output, not the whole of it. It also serves as the case's printed
  // form when a test fails.
  const char* says;
};

class ProgramCommandLine : public ::testing::TestWithParam<OptionCase> {};

TEST_P(ProgramCommandLine, FollowsTheConventions) {
  Pty data, modem;
  Prefix prefix(data.slave(), modem.slave());
  const ChildResult run = RunNorvane(GetParam().args, prefix.root());
  EXPECT_EQ(run.status, GetParam().status) << run.output;
  EXPECT_NE(run.output.find(GetParam().says), std::string::npos) << run.output;
}

// The empty first argument gives the suite no prefix, so the cases are told apart by index alone,
// from 0 to 7. Several rows run --help again to check one passage each, which makes a failure
// point at the passage that changed.
INSTANTIATE_TEST_SUITE_P(
    , ProgramCommandLine,
    ::testing::Values(OptionCase{{"--help"}, 0, "Usage: norvane"},
                      OptionCase{{"--help"},
                                 0,
                                 "  0  the handset was rewritten (the success page)\n"
                                 "  1  the version-up failed (the failure page)\n"
                                 "  2  cancelled by the user\n"
                                 "  3  not started"},
                      OptionCase{{"--help"}, 0, "  4  no update needed"},
                      OptionCase{{"--help"}, 0, "raises its DTR and RTS"},
                      OptionCase{{"--version"}, 0, "norvane 1.0.0\npackage: HV82TL"},
                      OptionCase{{"--verbose"}, 3, "unknown option: --verbose"},
                      OptionCase{{"COM5"}, 3, "unexpected argument: COM5"},
                      OptionCase{{"--check", "--version"}, 3, "give one of"}));

// A device that is a tty but no pseudo-terminal: a console or a real serial
// port; stat alone tells, so nothing is opened.
std::string NonPtyTty() {
  // The first path that qualifies is taken. S_ISCHR drops anything at these paths that is not a
  // character device, and stat follows links, so the type seen is that of the target.
  for (const char* path : {"/dev/ttyS0", "/dev/tty0", "/dev/console", "/dev/tty"}) {
    struct stat st {};
    if (::stat(path, &st) == 0 && S_ISCHR(st.st_mode) &&
        !norvane::platform::IsPseudoTerminal(path)) {
      return path;
    }
  }
  // Empty when none of the paths qualifies, as can happen in a container; the caller then skips
  // its test.
  return {};
}

TEST(DemoPackage, RefusesAPortThatLeadsToARealTtyWithItsCause) {
  const std::string tty = NonPtyTty();
  if (tty.empty()) GTEST_SKIP() << "no tty device other than ptys here";
  Pty modem;
  Prefix prefix(tty, modem.slave());
  ::setenv("NORVANE_PREFIX", prefix.root().c_str(), 1);
  // Switches the restriction on in this process, so the refusal can be tested whichever package
  // the build carries. It is switched off again below so that later tests can open other devices.
  norvane::platform::RestrictToSimulatedHandsets(true);
  // Clears any earlier cause, so the text read below belongs to this attempt.
  norvane::platform::ClearFailureCause();
  EXPECT_EQ(norvane::platform::OpenCommDevice("COM5"), nullptr);
  // Copied before COM6 is tried, so the text checked is the one from COM5's refusal.
  const std::string cause = norvane::platform::FailureCause();
  EXPECT_NE(cause.find("COM5 (dosdevices/com5 -> " + tty +
                       "): refused: this build carries the "
                       "synthetic demo package"),
            std::string::npos)
      << cause;
  EXPECT_NE(cause.find("-DNORVANE_PACKAGE="), std::string::npos) << cause;
  // The counterpart: with the restriction still on, a pty must open, which shows that the refusal
  // depends on the kind of device.
  EXPECT_NE(norvane::platform::OpenCommDevice("COM6"), nullptr) << "a pty is a simulated handset";
  norvane::platform::RestrictToSimulatedHandsets(false);
  ::unsetenv("NORVANE_PREFIX");

  // The program runs in a process of its own and does not see the switch set above. It refuses the
  // device because of its package, so this part applies to synthetic builds only.
  if (norvane::settings::kSyntheticPackage) {
    const ChildResult run = RunNorvane({"--check"}, prefix.root());
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("refused: this build carries the synthetic demo package"),
              std::string::npos)
        << run.output;
  }
}

}  // namespace
