// What the user is told when a port's device will not open, judged as the
// kernel judges it: the owner, the group, the mode and an access list of the
// device, against the user's own groups. Each row makes a device node with
// those permissions and
// opens it as another user in a child process. The advice must be the
// remedy that works for that row, and never the root group; where the kernel
// lets the user in, the judgement must agree. Also: a holder
// that takes no lock is found, and an exclusive flag set by another process
// survives a check run as root.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "platform/dev/tty_device.h"
#include "platform/diag/port_diagnosis.h"
#include "tests/support/child_output.h"
#include "tests/support/pty_pair.h"
#include "tests/support/scratch_dir.h"

namespace {

using norvane::testsupport::CollectChild;

using norvane::platform::TtyDevice;

constexpr uid_t kUser = 65534;   // nobody: the user who runs the wizard
constexpr uid_t kOther = 65533;  // another user, owner of some devices
constexpr gid_t kDialout = 20;   // the serial devices' usual group
constexpr gid_t kUsersOwn = 65534;

struct Acl {
  bool present = false;
  int userPerm = -1;   // an entry for kUser; -1 none
  int groupPerm = -1;  // an entry for kDialout; -1 none
};

struct PermissionRow {
  const char* name;
  uid_t owner;
  gid_t group;
  mode_t mode;
  Acl acl;
  std::vector<gid_t> userGroups;  // beside the user's own group
  const char* says;               // "opens", or a part of the advice
};

void PrintTo(const PermissionRow& row, std::ostream* os) {
  *os << row.name;
}

// The access list in the kernel's stored form: version 2, then entries of
// tag, permissions and id (little-endian).
bool SetAcl(const std::string& path, const Acl& acl, mode_t mode) {
  std::vector<std::uint8_t> data = {2, 0, 0, 0};
  auto entry = [&](std::uint16_t tag, unsigned perm, std::uint32_t id) {
    const std::uint8_t bytes[8] = {
        static_cast<std::uint8_t>(tag),      static_cast<std::uint8_t>(tag >> 8),
        static_cast<std::uint8_t>(perm),     0,
        static_cast<std::uint8_t>(id),       static_cast<std::uint8_t>(id >> 8),
        static_cast<std::uint8_t>(id >> 16), static_cast<std::uint8_t>(id >> 24)};
    data.insert(data.end(), bytes, bytes + 8);
  };
  entry(0x01, (mode >> 6) & 7, 0xFFFFFFFF);
  if (acl.userPerm >= 0) entry(0x02, static_cast<unsigned>(acl.userPerm), kUser);
  entry(0x04, (mode >> 3) & 7, 0xFFFFFFFF);
  if (acl.groupPerm >= 0) entry(0x08, static_cast<unsigned>(acl.groupPerm), kDialout);
  entry(0x10, 6, 0xFFFFFFFF);
  entry(0x20, mode & 7, 0xFFFFFFFF);
  return ::setxattr(path.c_str(), "system.posix_acl_access", data.data(), data.size(), 0) == 0;
}

// What `work` says when run as kUser with the groups given, in a child.
template <class Work>
std::string RunAsUser(Work work, const std::vector<gid_t>& groups = {}) {
  int out[2];
  if (::pipe(out) != 0) return "no pipe";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(out[0]);
    if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(kUsersOwn) != 0 ||
        ::setuid(kUser) != 0) {
      _exit(126);
    }
    const std::string text = work();
    [[maybe_unused]] const ssize_t n = ::write(out[1], text.data(), text.size());
    _exit(0);
  }
  ::close(out[1]);
  return CollectChild(pid, out[0]).output;
}

// Opens `device` as kUser with the groups given; "opens" (with the advice,
// which must then be empty) or the cause line.
std::string OpenAsUser(const std::string& device, const std::vector<gid_t>& groups) {
  return RunAsUser(
      [&] {
        const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        const std::string text =
            fd >= 0 ? "opens" + norvane::platform::PermissionAdvice(device)
                    : norvane::platform::DeviceOpenFailureCause("COM5", device, errno);
        if (fd >= 0) ::close(fd);
        return text;
      },
      groups);
}

class PermissionAdvice : public ::testing::TestWithParam<PermissionRow> {};

TEST_P(PermissionAdvice, IsTheRemedyThatWorks) {
  if (::geteuid() != 0) GTEST_SKIP() << "making devices of other owners needs root";
  const PermissionRow& row = GetParam();
  norvane::testsupport::ScratchDir dir("norvane-permissions");
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all |
                                               std::filesystem::perms::group_exec |
                                               std::filesystem::perms::others_exec);
  // A node of the null device: it opens wherever the permissions let it,
  // which a pty's slave outside its own file system would not.
  struct stat st {};
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  const std::string node = dir.path() + "/ttyACM0";
  if (::mknod(node.c_str(), S_IFCHR | 0600, st.st_rdev) != 0) {
    GTEST_SKIP() << "no device nodes on this file system";
  }
  ASSERT_EQ(::chown(node.c_str(), row.owner, row.group), 0);
  ASSERT_EQ(::chmod(node.c_str(), row.mode), 0);
  if (row.acl.present && !SetAcl(node, row.acl, row.mode)) {
    GTEST_SKIP() << "no access lists on this file system";
  }
  const std::string seen = OpenAsUser(node, row.userGroups);
  if (std::string(row.says) == "opens") {
    EXPECT_EQ(seen, "opens") << "the advice disagrees with the kernel";
  } else {
    EXPECT_NE(seen.find(row.says), std::string::npos) << seen;
  }
  EXPECT_EQ(seen.find("root group"), std::string::npos) << seen;
  EXPECT_EQ(seen.find("group root"), std::string::npos) << seen;
}

const Acl kNoAcl{};

INSTANTIATE_TEST_SUITE_P(
    , PermissionAdvice,
    ::testing::Values(
        PermissionRow{"RootOnly", 0, 0, 0600, kNoAcl, {}, "only root may open it"},
        PermissionRow{"RootGroupReadWrite", 0, 0, 0660, kNoAcl, {}, "only root may open it"},
        PermissionRow{"DialoutGroupWithoutGroupRights",
                      0,
                      kDialout,
                      0600,
                      kNoAcl,
                      {},
                      "only root may open it"},
        PermissionRow{
            "DialoutOutsider", 0, kDialout, 0660, kNoAcl, {}, "add yourself to its group dialout"},
        PermissionRow{"DialoutMember", 0, kDialout, 0660, kNoAcl, {kDialout}, "opens"},
        PermissionRow{"DialoutMemberReadOnlyGroup",
                      0,
                      kDialout,
                      0640,
                      kNoAcl,
                      {kDialout},
                      "its group dialout is yours, but the mode lets that group not read and "
                      "write it; install the udev rule"},
        PermissionRow{"OwnDeviceReadOnly", kUser, 0, 0400, kNoAcl, {}, "chmod u+rw"},
        PermissionRow{"AnotherUsersDevice",
                      kOther,
                      kOther,
                      0600,
                      kNoAcl,
                      {},
                      "only its owner 65533 may open it; install the udev rule"},
        PermissionRow{"OthersMayReadAndWrite", 0, 0, 0666, kNoAcl, {}, "opens"},
        PermissionRow{"AclGivesTheUser", 0, 0, 0600, Acl{true, 6, -1}, {}, "opens"},
        PermissionRow{"AclNamesTheUserReadOnly",
                      0,
                      0,
                      0600,
                      Acl{true, 4, -1},
                      {},
                      "its access list names you without read and write"},
        PermissionRow{"AclGivesDialout",
                      0,
                      0,
                      0600,
                      Acl{true, -1, 6},
                      {},
                      "add yourself to its group dialout"},
        PermissionRow{
            "AclGivesDialoutToAMember", 0, 0, 0600, Acl{true, -1, 6}, {kDialout}, "opens"}),
    [](const ::testing::TestParamInfo<PermissionRow>& row) { return row.param.name; });

// A process that opened the port without any lock (`sleep 600 3<>/dev/ttyACM0`)
// is found by its descriptor and named with its command.
TEST(PortHolders, AreFoundByTheirDescriptorsWithoutALock) {
  norvane::testsupport::PtyPair pty;
  const pid_t child = ::fork();
  if (child == 0) {
    const int fd = ::open(pty.slave().c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) _exit(1);
    ::dup2(fd, 3);
    ::execl("/bin/sleep", "sleep", "600", static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string holders;
  for (int i = 0; i < 200 && holders.empty(); ++i) {
    holders = norvane::platform::OtherHoldersText(pty.slave());
    if (holders.empty()) ::poll(nullptr, 0, 10);
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_NE(holders.find("process " + std::to_string(child) + " (sleep 600)"), std::string::npos)
      << holders;
}

// Another program set the port for its exclusive use. A check run as root
// gets in past the flag (the kernel lets root through) but must neither take
// the port nor clear the flag on its way out.
TEST(ExclusivePort, StaysExclusiveAfterAnOpenByRoot) {
  if (::geteuid() != 0) GTEST_SKIP() << "root's way past the flag needs root";
  norvane::testsupport::PtyPair pty;
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t other = ::fork();
  if (other == 0) {
    const int fd = ::open(pty.slave().c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0 || ::ioctl(fd, TIOCEXCL) != 0) _exit(1);
    char c = 1;
    [[maybe_unused]] ssize_t n = ::write(ready[1], &c, 1);
    n = ::read(done[0], &c, 1);  // holds the port until told
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);

  int error = 0;
  bool exclusive = false;
  EXPECT_EQ(TtyDevice::Open(pty.slave(), &error, &exclusive), nullptr);
  EXPECT_EQ(error, EBUSY);
  EXPECT_TRUE(exclusive);
  const std::string cause =
      norvane::platform::DeviceOpenFailureCause("COM6", pty.slave(), error, exclusive);
  EXPECT_NE(cause.find("set for its exclusive use (TIOCEXCL) by process " + std::to_string(other)),
            std::string::npos)
      << cause;

  int flag = 0;
  const int look = ::open(pty.slave().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(look, 0);
  ASSERT_EQ(::ioctl(look, TIOCGEXCL, &flag), 0);
  EXPECT_NE(flag, 0) << "the other program's port was left open to everyone";
  ::close(look);
  [[maybe_unused]] const ssize_t n = ::write(done[1], &c, 1);
  ::waitpid(other, nullptr, 0);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);

  // Its setter gone, the flag a pty's slave keeps is stale: the port is
  // free, and the flag the wizard sets is the wizard's to clear.
  auto ours = TtyDevice::Open(pty.slave(), &error);
  ASSERT_NE(ours, nullptr) << error;
  ours->Close();
  const int next = ::open(pty.slave().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(next, 0);
  ASSERT_EQ(::ioctl(next, TIOCGEXCL, &flag), 0);
  EXPECT_EQ(flag, 0);
  ::close(next);
}

// A system.reg written by hand that names no port says what is wrong with
// the file; the watcher's ports that did not come say what did not appear.
TEST(MissingPort, SaysWhatIsWrongWithTheRegistryFile) {
  norvane::testsupport::ScratchDir dir("norvane-missing-port");
  const std::string prefix = dir.path() + "/prefix";
  std::filesystem::create_directories(prefix);
  ::setenv("NORVANE_PREFIX", prefix.c_str(), 1);
  const std::string file = prefix + "/system.reg";
  struct Case {
    const char* name;
    void (*make)(const std::string& file);
    const char* says;
  } cases[] = {
      {"none", [](const std::string&) {}, "no system.reg in "},
      {"a loop of links",
       [](const std::string& f) {
         std::filesystem::create_symlink(f + ".b", f);
         std::filesystem::create_symlink(f, f + ".b");
       },
       "is a loop of symbolic links"},
      {"COM0",
       [](const std::string& f) {
         std::ofstream(f) << "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum"
                             "\\R32\\DATA]\n\"Port000\"=\"COM0\"\n";
       },
       "names \"COM0\" as Port000 under DATA, which is no port the wizard opens"},
      {"a folder", [](const std::string& f) { std::filesystem::create_directory(f); },
       "is not a regular file"},
      {"a FIFO without a writer", [](const std::string& f) { ::mkfifo(f.c_str(), 0600); },
       "is not a regular file"},
      {"no DATA key", [](const std::string& f) { std::ofstream(f) << "REGEDIT4\n"; },
       "no Port000 under DATA in system.reg"},
  };
  for (const Case& c : cases) {
    std::error_code ignored;
    std::filesystem::remove_all(file, ignored);
    std::filesystem::remove(file + ".b", ignored);
    c.make(file);
    const std::string cause = norvane::platform::MissingPortCause("DATA");
    EXPECT_NE(cause.find(c.says), std::string::npos) << c.name << ": " << cause;
  }
  if (::geteuid() == 0) {
    // Unreadable for the user (root reads it all the same).
    std::filesystem::remove_all(file);
    std::ofstream(file) << "REGEDIT4\n";
    ::chmod(file.c_str(), 0);
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    std::filesystem::permissions(prefix, std::filesystem::perms::all);
    const std::string cause = RunAsUser([] { return norvane::platform::MissingPortCause("DATA"); });
    EXPECT_NE(cause.find("cannot read system.reg (" + file + "): Permission denied"),
              std::string::npos)
        << cause;
  }
  norvane::platform::SetPortsAnnouncedBy("USB device 1a2b:3c4d on interface 00 (data)");
  const std::string cause = norvane::platform::MissingPortCause("DATA");
  norvane::platform::SetPortsAnnouncedBy({});
  ::unsetenv("NORVANE_PREFIX");
  EXPECT_NE(cause.find("the handset's data port did not appear: no tty of USB device 1a2b:3c4d"),
            std::string::npos)
      << cause;
  EXPECT_EQ(cause.find("system.reg"), std::string::npos) << cause;
}

// ModemManager runs and the device lacks ID_MM_DEVICE_IGNORE: the cause of a
// failed run names it, with both remedies.
TEST(Interference, NamesModemManagerWithBothRemedies) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t mm = ::fork();
  if (mm == 0) {
    ::prctl(PR_SET_NAME, "ModemManager");
    char c = 1;
    [[maybe_unused]] ssize_t n = ::write(ready[1], &c, 1);
    ::pause();
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  norvane::testsupport::ScratchDir dir("norvane-interference");
  std::filesystem::create_directories(dir.path() + "/dosdevices");
  // A character device that is no pseudo-terminal, as a USB modem's tty.
  std::filesystem::create_symlink("/dev/null", dir.path() + "/dosdevices/com6");
  ::setenv("NORVANE_PREFIX", dir.path().c_str(), 1);
  const std::string note = norvane::platform::PortInterferenceNote(6);
  ::unsetenv("NORVANE_PREFIX");
  ::kill(mm, SIGKILL);
  ::waitpid(mm, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  EXPECT_NE(note.find("ModemManager (process "), std::string::npos) << note;
  EXPECT_NE(note.find("may have probed COM6"), std::string::npos) << note;
  EXPECT_NE(note.find("udev rule"), std::string::npos) << note;
  EXPECT_NE(note.find("sudo systemctl stop ModemManager"), std::string::npos) << note;
}

TEST(UdevRule, GivesThePortsToTheUserAndKeepsModemManagerAway) {
  EXPECT_EQ(norvane::platform::UdevRuleLine("1a2b", "3c4d", "00", "02"),
            "SUBSYSTEM==\"tty\", ATTRS{idVendor}==\"1a2b\", ATTRS{idProduct}==\"3c4d\", "
            "ENV{ID_USB_INTERFACE_NUM}==\"00|02\", TAG+=\"uaccess\", "
            "ENV{ID_MM_DEVICE_IGNORE}=\"1\", SYMLINK+=\"hv82tl-if$env{ID_USB_INTERFACE_NUM}\"");
}

}  // namespace
