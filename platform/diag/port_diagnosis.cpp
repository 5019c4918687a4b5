/*
 * Turns a port that failed to open, or was never found, into one line of text with a cause and a
 * remedy. A port number becomes a dosdevices link, then a device path; the errno then picks the
 * branch: a busy device leads to a search of /proc for its holders, a refused one to a replay of
 * the kernel's permission check. A missing port is explained from the registry file, or from the
 * announced USB handset when one was set. Apart from that name and the restriction flag nothing is
 * remembered, so each answer describes the system at the time of the call, not at the failed open.
 */
#include "platform/diag/port_diagnosis.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <utility>

#include "platform/fd/unique_fd.h"
#include "platform/prefix/machine_prefix.h"

namespace norvane::platform {
namespace {

// Atomic, so it can be set and asked from different threads without a lock. The diagnosis
// functions here do not consult it.
std::atomic<bool> restricted{false};
// The registry reader reads no larger file.
constexpr std::uint64_t kLargestRegistry = std::uint64_t{64} << 20;
std::mutex announcerLock;
std::string announcer;  // the USB handset that announces the ports; empty: none

// Reads one hop of the link and does not check that the target exists. readlink writes no
// terminating zero, so the string is built from the returned length; a path that is no link gives
// an empty string.
std::string LinkTarget(const std::string& link) {
  char target[PATH_MAX];
  const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
  return n < 0 ? std::string() : std::string(target, static_cast<std::size_t>(n));
}

// Follows every link to the canonical path, and is empty when the chain is broken or loops. The
// callers here take an empty result as no device to examine.
std::string Resolved(const std::string& path) {
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

std::string ReadLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

std::string GroupName(gid_t gid) {
  std::string buffer(16384, '\0');
  group entry{};
  group* found = nullptr;
  // getgrgid_r returns 0 also when the group does not exist, leaving `found` null, so both are
  // tested. A group without a name is then shown by its number. UserName does the same for users.
  if (getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
    return found->gr_name;
  }
  return std::to_string(gid);
}

std::string UserName(uid_t uid) {
  std::string buffer(16384, '\0');
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
    return found->pw_name;
  }
  return std::to_string(uid);
}

// The groups of this process, as the kernel checks them: the effective group
// and the supplementary ones.
std::vector<gid_t> ProcessGroups() {
  // The extra element keeps the size above zero: called with size 0, getgroups only returns the
  // count and fills nothing. The effective group is added afterwards because getgroups need not
  // include it; a duplicate does no harm to Contains.
  std::vector<gid_t> groups(static_cast<std::size_t>(std::max(getgroups(0, nullptr), 0)) + 1);
  const int count = getgroups(static_cast<int>(groups.size()), groups.data());
  groups.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
  groups.push_back(getegid());
  return groups;
}

bool Contains(const std::vector<gid_t>& groups, gid_t gid) {
  return std::find(groups.begin(), groups.end(), gid) != groups.end();
}

// Whether the user database gives this user `gid`, a group this process may
// not have yet (it was added after the login).
bool UserDatabaseGives(gid_t gid) {
  const std::string name = UserName(geteuid());
  std::vector<gid_t> groups(64);
  int count = static_cast<int>(groups.size());
  // When 64 places are too few, getgrouplist returns -1 and puts the needed number in `count`, so
  // the second call has room. The effective group passed in is part of the result, but
  // PermissionAdvice asks only about groups the process lacks.
  if (getgrouplist(name.c_str(), getegid(), groups.data(), &count) < 0) {
    groups.resize(static_cast<std::size_t>(count));
    if (getgrouplist(name.c_str(), getegid(), groups.data(), &count) < 0) return false;
  }
  groups.resize(static_cast<std::size_t>(std::max(count, 0)));
  return Contains(groups, gid);
}

// An entry of a POSIX access list as the kernel stores it in the
// system.posix_acl_access attribute (little-endian, after a version word).
struct AclEntry {
  std::uint16_t tag = 0;
  std::uint16_t perm = 0;
  std::uint32_t id = 0;
};
// The tags this judgement reads; the owner's (0x01) and the others' (0x20)
// entries are the mode's bits, which it reads from the mode.
constexpr std::uint16_t kAclUser = 0x02, kAclGroupObj = 0x04, kAclGroup = 0x08, kAclMask = 0x10;

// Returns the entries in the order stored. A file without the attribute gives an empty list, on
// which Judge goes by the mode alone.
std::vector<AclEntry> ReadAcl(const std::string& path) {
  std::uint8_t buffer[4 + 8 * 64];
  const ssize_t n = ::getxattr(path.c_str(), "system.posix_acl_access", buffer, sizeof buffer);
  std::vector<AclEntry> entries;
  if (n < 4) return entries;
  auto le16 = [&](std::size_t at) {
    return static_cast<std::uint16_t>(buffer[at] | (buffer[at + 1] << 8));
  };
  // Each entry takes 8 bytes after the 4-byte version: 44 bytes hold (44 - 4) / 8 = 5 entries. The
  // bound leaves out an incomplete entry at the end.
  for (std::size_t at = 4; at + 8 <= static_cast<std::size_t>(n); at += 8) {
    entries.push_back(
        {le16(at), le16(at + 2), static_cast<std::uint32_t>(le16(at + 4) | (le16(at + 6) << 16))});
  }
  return entries;
}

bool ReadWrite(unsigned perm) {
  // Read is 4 and write is 2, and both must be there: 6 and 7 pass, while 4 (read only) does not.
  return (perm & 6u) == 6u;
}

// How the kernel decides whether this process may read and write the file:
// who decided it (the owner's, a group's or the others' permissions) and,
// when a group would grant it, which.
struct AccessJudgement {
  enum Class { kAllowed, kOwner, kNamedUser, kGroup, kOther } decidedBy = kOther;
  bool allowed = false;
  gid_t matchedGroup = 0;              // kGroup: one of the user's groups that decided
  std::vector<gid_t> groupsThatWould;  // groups (not the user's) that may read and write
  bool namedUserWould = false;         // the list names another user who may
};

// Tries the classes in the kernel's order: root, owner, named user, groups, others. The first
// class that matches decides, even when a later one would be more generous. A device of mode 0660
// with no access list, seen by a user who is neither its owner nor in its group, falls through to
// the others' bits (0), is refused, and leaves its group in groupsThatWould for the advice.
AccessJudgement Judge(const struct stat& st, const std::vector<AclEntry>& acl) {
  AccessJudgement j;
  const uid_t uid = geteuid();
  const std::vector<gid_t> mine = ProcessGroups();
  unsigned mask = 7;
  bool hasMask = false;
  // The mask is found in a pass of its own, because it comes after the named users and groups
  // whose rights it limits. A named group with 6 under a mask of 4 is left with 4, so it may not
  // write.
  for (const AclEntry& e : acl) {
    if (e.tag == kAclMask) {
      mask = e.perm;
      hasMask = true;
    }
  }
  // Without an access list the group class is the mode's group bits.
  struct GroupEntry {
    gid_t gid;
    unsigned perm;
  };
  std::vector<GroupEntry> groups;
  unsigned groupObj = (st.st_mode >> 3) & 7u;
  bool namedUserMatched = false;
  unsigned namedUserPerm = 0;
  for (const AclEntry& e : acl) {
    // With an access list that has a mask, the group bits of the mode show the mask and not the
    // owning group's rights, so the list's own entry replaces them.
    if (e.tag == kAclGroupObj) groupObj = e.perm;
    if (e.tag == kAclGroup) groups.push_back({e.id, e.perm & mask});
    if (e.tag == kAclUser && e.id == uid) {
      namedUserMatched = true;
      namedUserPerm = e.perm & mask;
    }
    if (e.tag == kAclUser && e.id != uid && ReadWrite(e.perm & mask)) j.namedUserWould = true;
  }
  // The owning group goes first, so it is the one named when several of the user's groups match
  // and none grants access.
  groups.insert(groups.begin(), {st.st_gid, hasMask ? groupObj & mask : groupObj});
  if (uid == 0) {
    j.decidedBy = AccessJudgement::kOwner;
    j.allowed = true;  // root passes the permission bits of a device
    return j;
  }
  // The owner is judged by the owner bits alone: with mode 0060 the owner is refused, even as a
  // member of the device's group.
  if (uid == st.st_uid) {
    j.decidedBy = AccessJudgement::kOwner;
    j.allowed = ReadWrite((st.st_mode >> 6) & 7u);
    return j;
  }
  if (namedUserMatched) {
    j.decidedBy = AccessJudgement::kNamedUser;
    j.allowed = ReadWrite(namedUserPerm);
    return j;
  }
  bool matched = false;
  // One matching group that grants both rights is enough, so a matching group that refuses does
  // not end the search. Until one grants, matchedGroup stays at the first match.
  for (const GroupEntry& g : groups) {
    if (Contains(mine, g.gid)) {
      if (!matched) j.matchedGroup = g.gid;
      matched = true;
      if (ReadWrite(g.perm)) {
        j.decidedBy = AccessJudgement::kGroup;
        j.matchedGroup = g.gid;
        j.allowed = true;
        return j;
      }
    } else if (ReadWrite(g.perm)) {
      j.groupsThatWould.push_back(g.gid);
    }
  }
  // Once a group matched, the others' bits no longer count: with mode 0606 a member of the
  // device's group is refused although strangers may read and write.
  if (matched) {
    j.decidedBy = AccessJudgement::kGroup;
    return j;
  }
  j.decidedBy = AccessJudgement::kOther;
  j.allowed = ReadWrite(st.st_mode & 7u);
  return j;
}

std::string ModeText(const struct stat& st) {
  // Masking with 07777 drops the file type, so a character device of mode 020660 shows as 0660,
  // after its owner and group.
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
  return UserName(st.st_uid) + ":" + GroupName(st.st_gid) + " " + mode;
}

// Begins with a lower-case verb so that it can follow "; " or "or " in the lines that end with it.
constexpr char kUdevRemedy[] =
    "install the udev rule that `norvane --check` prints for the handset (README: Using a real "
    "handset), which gives its ports to the user logged in at the machine";

std::string CommandLine(const std::string& pid) {
  std::ifstream in("/proc/" + pid + "/cmdline", std::ios::binary);
  // The kernel separates the arguments with zero bytes and usually ends with one. The trailing
  // ones are removed before the rest become spaces, so the text does not end in a blank.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!text.empty() && text.back() == '\0') text.pop_back();
  std::replace(text.begin(), text.end(), '\0', ' ');
  // 117 characters and three dots make 120, which keeps a long command from swamping the cause
  // line.
  if (text.size() > 120) text = text.substr(0, 117) + "...";
  return text;
}

std::string HolderText(const DeviceHolder& h) {
  // Kernel threads and zombies have an empty command line; they are shown by their short name
  // instead.
  return "process " + std::to_string(h.pid) + " (" + (h.command.empty() ? h.name : h.command) + ")";
}

}  // namespace

void RestrictToSimulatedHandsets(bool on) {
  restricted.store(on);
}

bool RestrictedToSimulatedHandsets() {
  return restricted.load();
}

bool IsPseudoTerminal(const std::string& path) {
  struct stat st {};
  // stat follows links, so a dosdevices link to /dev/pts/3 (major 136) counts as a
  // pseudo-terminal. A path that cannot be examined does not.
  if (::stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  const unsigned kind = major(st.st_rdev);
  // Unix98 pty slaves (/dev/pts/N) have majors 136 to 143; old BSD-style
  // slaves (/dev/ttyp0) major 3.
  return (kind >= 136 && kind <= 143) || kind == 3;
}

// Shows the first hop only, as the user set the link up. Without a link the arrow is left out:
// "COM5 (dosdevices/com5)". DeviceOpenFailureCause relies on the port name ending at the first
// space.
std::string DescribePort(unsigned number) {
  const std::string link = MachinePrefix::DosDevice(number);
  const std::string target = LinkTarget(link);
  std::string text = "COM" + std::to_string(number) + " (dosdevices/com" + std::to_string(number);
  if (!target.empty()) text += " -> " + target;
  return text + ")";
}

std::string DemoPackageCause(const std::string& described) {
  return described +
         ": refused: this build carries the synthetic demo package and talks only to simulated "
         "handsets; for a real handset build with its package, the package's two sums, the "
         "handset's codes and its USB id (cmake -DNORVANE_PACKAGE=FILE -DNORVANE_SUM_A=XXXXXXXX "
         "-DNORVANE_SUM_B=XXXXXXXX -DNORVANE_ACCESS_CODE=... -DNORVANE_SHIPMENT_CODE=NNNN "
         "-DNORVANE_USB_ID=VVVV:PPPP; README: Using a real handset)";
}

std::string OpenFailureCause(unsigned number, int error, bool exclusive) {
  const std::string port = "COM" + std::to_string(number);
  const std::string link = MachinePrefix::DosDevice(number);
  struct stat st {};
  // lstat looks at the link itself and stat at what it leads to. Asking in this order separates a
  // port with no link from a link whose device is gone.
  if (::lstat(link.c_str(), &st) != 0) {
    return port + ": there is no dosdevices/com" + std::to_string(number) + " in " +
           MachinePrefix::Root() + " (the port is named in system.reg but leads nowhere)";
  }
  if (::stat(link.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
    return DescribePort(number) +
           ": the device is not there (is the handset plugged in and switched on? if its tty is "
           "listed by `norvane --check` but has no device node, udev did not make it: is "
           "systemd-udevd running, and did the rule apply?)";
  }
  // Other stat errors come here too. Resolved may then be empty, in which case neither holders nor
  // permission advice are found and the text rests on `error` alone.
  return DeviceOpenFailureCause(DescribePort(number), Resolved(link), error, exclusive);
}

std::string PermissionAdvice(const std::string& device) {
  // Judges the permissions as they are now, and gives no advice when the device cannot be
  // examined.
  struct stat st {};
  if (device.empty() || ::stat(device.c_str(), &st) != 0) return {};
  const AccessJudgement j = Judge(st, ReadAcl(device));
  const std::string mode = ModeText(st);
  if (j.allowed) {
    // The permissions let this user in; if the open was refused all the
    // same, something else decided (a security module, a read-only mount).
    if (::faccessat(AT_FDCWD, device.c_str(), R_OK | W_OK, AT_EACCESS) == 0) return {};
    return "the device (" + mode +
           ") would let you read and write it, but the system refuses: a security module "
           "(AppArmor, SELinux) or a read-only mount may be in the way";
  }
  std::string advice = "you may not read and write the device (" + mode + ")";
  switch (j.decidedBy) {
    case AccessJudgement::kOwner:
      return advice + ": it is yours but its mode does not let you read and write it; " +
             "`chmod u+rw " + device + "` or " + kUdevRemedy;
    case AccessJudgement::kNamedUser:
      return advice + ": its access list names you without read and write; " + kUdevRemedy;
    case AccessJudgement::kGroup:
      return advice + ": its group " + GroupName(j.matchedGroup) +
             " is yours, but the mode lets that group not read and write it; " + kUdevRemedy;
    case AccessJudgement::kOther:
    case AccessJudgement::kAllowed:
      break;
  }
  // A group that may read and write it, other than root's: joining it works.
  for (const gid_t g : j.groupsThatWould) {
    // Joining root's group is not suggested. The first other group that would grant access settles
    // the advice.
    if (g == 0) continue;
    const std::string name = GroupName(g);
    // A running session keeps the groups it got at login. If the user database already lists this
    // one, a new login is enough and another usermod would change nothing.
    if (UserDatabaseGives(g)) {
      return advice + ": you were added to its group " + name +
             " after this session began; log in again (or " + kUdevRemedy + ")";
    }
    return advice + ": add yourself to its group " + name + " (sudo usermod -aG " + name +
           " $USER) and log in again, or " + kUdevRemedy;
  }
  // Reached when no group but root's would help. A device root:root with mode 0600 ends here.
  if (st.st_uid == 0) {
    return advice + ": only root may open it; " + kUdevRemedy +
           " (the wizard itself needs no root)";
  }
  return advice + ": only its owner " + UserName(st.st_uid) + " may open it; " + kUdevRemedy;
}

std::string DeviceOpenFailureCause(const std::string& described, const std::string& device,
                                   int error, bool exclusive) {
  // Takes "COM5" from "COM5 (dosdevices/com5 -> /dev/ttyACM0)". A description without a space is
  // kept whole, because substr accepts npos as a length.
  const std::string port = described.substr(0, described.find(' '));
  if (error == EBUSY) {
    // The holders are looked up after the failure, so the list may be empty: the other program may
    // have closed the device, or belong to another user. Each branch therefore has a wording
    // without a name.
    const std::string holders = OtherHoldersText(device);
    if (exclusive) {
      return described + ": set for its exclusive use (TIOCEXCL) by " +
             (holders.empty() ? std::string("another program") : holders) +
             "; end that program first";
    }
    if (!holders.empty()) return port + " is held by " + holders + "; end that program first";
    return described + ": in use by another program";
  }
  if (error == EACCES || error == EPERM) {
    std::string cause = described + ": " + std::strerror(error);
    // Empty advice means the permissions do not explain the refusal, or the device could not be
    // examined; the system's own error text then stands alone.
    const std::string advice = PermissionAdvice(device);
    if (!advice.empty()) cause += "; " + advice;
    return cause;
  }
  if (error == ENOENT || error == ENXIO || error == ENODEV || error == ENOTDIR) {
    return described + ": the device is not there (is the handset plugged in and switched on?)";
  }
  if (error == ELOOP) return described + ": its link is a loop of symbolic links";
  // ENOTTY is what terminal calls give on something that is no terminal, so this covers an error
  // from setting the port up as well as from opening it.
  if (error == ENOTTY) return described + ": not a serial device";
  return described + ": " + std::strerror(error);
}

void SetPortsAnnouncedBy(std::string usbHandset) {
  std::lock_guard hold(announcerLock);
  announcer = std::move(usbHandset);
}

std::string MissingPortCause(const std::string& keyName) {
  std::string usb;
  {
    // The name is copied and the lock released before the slower file work below.
    std::lock_guard hold(announcerLock);
    usb = announcer;
  }
  // Only "MODEM" is worded as the modem port; any other key reads as the data port.
  const std::string role = keyName == "MODEM" ? "modem" : "data";
  if (!usb.empty()) {
    return "the handset's " + role + " port did not appear: no tty of " + usb +
           " came (is the handset plugged in and switched on in its rewrite mode? `norvane "
           "--check` lists the USB serial devices that are there)";
  }
  const std::string file = MachinePrefix::RegistryFile();
  if (file.empty()) return "no machine prefix: set NORVANE_PREFIX or HOME";
  // Looked at before it is opened: a FIFO would block the open, a device
  // would never end.
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) {
    // Saved at once, because building the messages below may change errno.
    const int why = errno;
    if (why == ENOENT) {
      return "no system.reg in " + MachinePrefix::Root() +
             ": nothing announced the handset's ports (set NORVANE_USB_ID to the handset's USB "
             "id, listed by `norvane --check`, and the wizard announces them itself)";
    }
    if (why == ELOOP) return "system.reg (" + file + ") is a loop of symbolic links";
    return "cannot read system.reg (" + file + "): " + std::strerror(why);
  }
  if (!S_ISREG(st.st_mode)) return "system.reg (" + file + ") is not a regular file";
  // The limit itself is allowed: 67108864 bytes pass and one more is refused.
  if (static_cast<std::uint64_t>(st.st_size) > kLargestRegistry) {
    return "system.reg (" + file + ") is larger than 64 MiB, more than the wizard reads";
  }
  // O_NONBLOCK keeps the open from waiting should the path have become a FIFO since the stat; the
  // fstat that follows then turns it away.
  const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return "cannot read system.reg (" + file + "): " + std::strerror(errno);
  // What was opened is read, not the path again, which may have changed.
  if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return "system.reg (" + file + ") is not a regular file";
  }
  // The size is checked again while reading, since the file may grow after the stat. The loop
  // stops once the text passes the limit, so it holds at most one buffer more.
  std::string text;
  char buffer[65536];
  for (ssize_t n;
       text.size() <= kLargestRegistry && (n = ::read(fd.Get(), buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(n));
  }
  // The value under the key, as written: a port name the search did not take
  // is named with what it should be.
  std::istringstream in(text);
  std::string line;
  bool inKey = false;
  std::string value;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') {
      // The backslash is part of the comparison, so looking for DATA does not match a key named
      // METADATA.
      inKey = line.size() > keyName.size() + 2 &&
              line.compare(line.size() - keyName.size() - 2, keyName.size() + 2,
                           "\\" + keyName + "]") == 0;
    } else if (inKey && line.rfind("\"Port000\"=", 0) == 0) {
      // `"Port000"=` is 10 characters long, so what remains is the value with its quotes, as in
      // "COM300". If the line occurs more than once, the last one is reported.
      value = line.substr(10);
    }
  }
  if (!value.empty()) {
    return "system.reg (" + file + ") names " + value + " as Port000 under " + keyName +
           ", which is no port the wizard opens (COM1 to COM255, as \"COM5\")";
  }
  return "no Port000 under " + keyName + " in system.reg (" + file + ")";
}

std::string OtherHoldersText(const std::string& device) {
  std::string text;
  for (const DeviceHolder& h : HoldersOf(device)) {
    // This process may have the device open itself, and must not be named as a program to end.
    if (h.pid == getpid()) continue;
    text += (text.empty() ? "" : ", ") + HolderText(h);
  }
  return text;
}

// Compares link text, so `device` must be the canonical path that /proc shows; a dosdevices link
// or a /dev/serial alias would match nothing. Resolved gives the right form.
std::vector<DeviceHolder> HoldersOf(const std::string& device) {
  std::vector<DeviceHolder> holders;
  if (device.empty()) return holders;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return holders;
  while (const dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    // Only wholly numeric names are processes: "812" is taken, while "self" converts to 0 and is
    // skipped.
    if (pid <= 0 || *end != '\0') continue;
    const std::string fdDir = std::string("/proc/") + entry->d_name + "/fd";
    DIR* fds = ::opendir(fdDir.c_str());
    // Processes of other users usually refuse this, and one may end during the scan. Both are
    // passed over, so an empty result does not prove that nobody holds the device.
    if (fds == nullptr) continue;
    bool holds = false;
    while (const dirent* fd = ::readdir(fds)) {
      if (fd->d_name[0] == '.') continue;
      if (LinkTarget(fdDir + "/" + fd->d_name) == device) {
        // One matching descriptor is enough, so a process that opened the device several times is
        // listed once.
        holds = true;
        break;
      }
    }
    ::closedir(fds);
    if (holds) {
      // The process may have ended by now; its name and command line then come back empty.
      holders.push_back({static_cast<int>(pid),
                         ReadLine(std::string("/proc/") + entry->d_name + "/comm"),
                         CommandLine(entry->d_name)});
    }
  }
  ::closedir(proc);
  return holders;
}

int ModemManagerPid() {
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return 0;
  int found = 0;
  while (const dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    // The kernel cuts this name to 15 characters; "ModemManager" has 12 and arrives whole.
    if (ReadLine(std::string("/proc/") + entry->d_name + "/comm") == "ModemManager") {
      found = static_cast<int>(pid);
      break;
    }
  }
  ::closedir(proc);
  return found;
}

bool ModemManagerIgnores(const std::string& device) {
  struct stat st {};
  if (::stat(device.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  // udev keeps its record of a character device under its numbers: 166:0 is read from
  // /run/udev/data/c166:0. Without a record the loop finds nothing and the device counts as not
  // ignored.
  std::ifstream in("/run/udev/data/c" + std::to_string(major(st.st_rdev)) + ":" +
                   std::to_string(minor(st.st_rdev)));
  std::string line;
  while (std::getline(in, line)) {
    if (line == "E:ID_MM_DEVICE_IGNORE=1") return true;
  }
  return false;
}

std::string PortInterferenceNote(unsigned number) {
  const std::string device = Resolved(MachinePrefix::DosDevice(number));
  if (device.empty()) return {};
  const std::string port = "COM" + std::to_string(number);
  std::string note;
  // ModemManager is not blamed for a pseudo-terminal, but other holders are still looked for. When
  // both apply, the two parts are joined by "; ".
  if (!IsPseudoTerminal(device)) {
    if (const int mm = ModemManagerPid(); mm != 0 && !ModemManagerIgnores(device)) {
      note = "ModemManager (process " + std::to_string(mm) + ") runs and may have probed " + port +
             " with AT commands of its own: " + kUdevRemedy +
             " (it sets ID_MM_DEVICE_IGNORE), or stop it for the run (sudo systemctl stop "
             "ModemManager)";
    }
  }
  const std::string holders = OtherHoldersText(device);
  if (!holders.empty()) {
    note += (note.empty() ? "" : "; ") + port + " is also open in " + holders +
            ", which may take the handset's answers";
  }
  return note;
}

// Builds the text only and installs nothing. With interfaces "00" and "02" the match reads
// "00|02", which udev takes as either one. udev fills in $env{...} for each port, so the links
// become hv82tl-if00 and hv82tl-if02 and do not collide.
std::string UdevRuleLine(const std::string& vendor, const std::string& product,
                         const std::string& dataInterface, const std::string& modemInterface) {
  return "SUBSYSTEM==\"tty\", ATTRS{idVendor}==\"" + vendor + "\", ATTRS{idProduct}==\"" + product +
         "\", ENV{ID_USB_INTERFACE_NUM}==\"" + dataInterface + "|" + modemInterface +
         "\", TAG+=\"uaccess\", ENV{ID_MM_DEVICE_IGNORE}=\"1\", "
         "SYMLINK+=\"hv82tl-if$env{ID_USB_INTERFACE_NUM}\"";
}

}  // namespace norvane::platform
