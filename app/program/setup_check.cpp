/*
 * Reports whether the handset's data and modem ports could be used now, and turns the answer into
 * an exit status. It works from the settings towards the devices: machine prefix, USB ids, serial
 * devices, registry, then the two ports. The device list is taken once and serves the id match,
 * the hints for an unset id and the port search, so they agree with each other. A refused prefix
 * or malformed ids end the run early; after that, findings are printed and the port loop alone
 * decides between 0 and 1.
 */
#include "app/program/setup_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/norvane_app.h"
#include "app/program/command_line.h"
#include "app/program/usb_settings.h"
#include "link/port_discovery.h"
#include "norvane/settings.h"
#include "platform/dev/prefix_lock.h"
#include "platform/dev/tty_device.h"
#include "platform/diag/port_diagnosis.h"
#include "platform/prefix/machine_prefix.h"
#include "platform/reg/port_announcer.h"
#include "platform/reg/registry_data.h"
#include "platform/reg/registry_file.h"
#include "platform/usb/usb_devices.h"
#include "platform/usb/usb_watcher.h"

namespace norvane::app {
namespace {

// One row of the final port loop. The pointers are not owned and must outlive the row; `role` is
// for messages, `keyName` also selects the USB interface, and the two keys are tried in the order
// full, short.
struct PortToCheck {
  const char* role;     // "data", "modem"
  const char* keyName;  // "DATA", "MODEM"
  const char* fullKey;
  const char* shortKey;
  std::string usbNode;  // what the watcher would announce; empty: nothing
};

// Follows symbolic links to the real path. The result is empty when realpath fails, for instance
// on a link whose target is gone, and callers use that as "leads nowhere".
std::string Resolved(const std::string& path) {
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

// The port number announced under the key, the full key first, as the
// wizard's search reads them.
// The registry is read by the wizard's own reader, so both agree on what it
// holds (a value given twice is the last one).
int AnnouncedNumber(const platform::RegistryData& registry, const PortToCheck& p) {
  for (const char* key : {p.fullKey, p.shortKey}) {
    const platform::RegistryValue* value =
        registry.FindValue(platform::KeyPathBelowRoot(key), platform::kPortValue);
    // A missing, differently typed or empty value moves on to the next key. Ruling out empty data
    // here also keeps the `end() - 1` below valid.
    if (value == nullptr || value->type != platform::REG_SZ || value->data.empty()) continue;
    // Leaves out the last byte, the string's terminator.
    const std::string text(value->data.begin(), value->data.end() - 1);
    int number = 0;
    // Text that is no port, or port 0, does not end the search: an unusable full key still lets
    // the short key answer. Zero is thereby free to mean "nothing announced" in the return value.
    if (link::PortOfText(text.c_str(), &number) && number != 0) return number;
  }
  return 0;
}

// Why the registry was read as empty, as the wizard's end note says it.
std::string RegistryProblemText(platform::RegistryFileProblem problem) {
  switch (problem) {
    case platform::RegistryFileProblem::kNotRegular:
      return "is not a regular file and was read as empty";
    case platform::RegistryFileProblem::kTooLarge:
      // The shift turns bytes into whole MiB: a limit of 16777216 bytes would print as 16.
      return "is larger than " + std::to_string(platform::kMaxRegistryFileSize >> 20) +
             " MiB and was read as empty";
    case platform::RegistryFileProblem::kUnreadable:
      return "could not be read whole and was read as empty";
    // No problem gives an empty text, which the caller takes as nothing to print.
    default:
      return {};
  }
}

// Whether `device` can be opened, with the cause when not; nothing is written.
bool CheckDevice(std::FILE* out, const std::string& described, const std::string& device,
                 std::optional<unsigned> number) {
  // Only an existing character device is turned away by the demo restriction. A path that cannot
  // be examined goes on to the open below, whose error tells more about what is wrong with it.
  if (platform::RestrictedToSimulatedHandsets() && !platform::IsPseudoTerminal(device)) {
    struct stat st {};
    if (::stat(device.c_str(), &st) == 0 && S_ISCHR(st.st_mode)) {
      std::fprintf(out, "    %s\n", platform::DemoPackageCause(described).c_str());
      return false;
    }
  }
  int error = 0;
  bool exclusive = false;
  auto tty = platform::TtyDevice::Open(device, &error, &exclusive);
  if (tty == nullptr) {
    // An announced port is described by its number. A node found over USB has no number yet, so
    // its path is used instead.
    std::fprintf(out, "    %s\n",
                 (number ? platform::OpenFailureCause(*number, error, exclusive)
                         : platform::DeviceOpenFailureCause(described, device, error, exclusive))
                     .c_str());
    return false;
  }
  // Opening was the whole test; the port is not kept while the other programs are looked up.
  tty->Close();
  // A process that opened the port without a lock would take the handset's
  // answers all the same.
  const std::string resolved = Resolved(device);
  // A port that opens can still be unusable: a second reader makes the result false although the
  // open succeeded.
  if (const std::string holders = platform::OtherHoldersText(resolved); !holders.empty()) {
    std::fprintf(out,
                 "    %s opens, but is also open in %s, which would take the handset's "
                 "answers; end that program first\n",
                 described.c_str(), holders.c_str());
    return false;
  }
  // A pseudo terminal is not subject to this test. For other devices a running ModemManager counts
  // against the port unless it is set to ignore that device; process number 0 means that none
  // runs.
  if (!platform::IsPseudoTerminal(device)) {
    if (const int mm = platform::ModemManagerPid();
        mm != 0 && !platform::ModemManagerIgnores(device)) {
      std::fprintf(
          out,
          "    %s opens, but ModemManager (process %d) runs and would probe it: install "
          "the udev rule printed above (it sets ID_MM_DEVICE_IGNORE), or stop ModemManager "
          "for the run (sudo systemctl stop ModemManager)\n",
          described.c_str(), mm);
      return false;
    }
  }
  std::fprintf(out, "    %s: opens\n", described.c_str());
  return true;
}

// USB devices with two or more serial interfaces: what a handset in its
// rewrite mode looks like, for a user who has not set its id yet.
std::vector<const platform::UsbSerialDevice*> Candidates(
    const std::vector<platform::UsbSerialDevice>& devices) {
  // The pointers lead into `devices`, so that vector must outlive the result and stay unchanged.
  std::vector<const platform::UsbSerialDevice*> firsts;
  for (const auto& d : devices) {
    const auto same = [&](const platform::UsbSerialDevice& o) {
      return o.usbDevice == d.usbDevice;
    };
    // The count includes `d` itself, so 2 means one more interface on the same USB device.
    if (std::count_if(devices.begin(), devices.end(), same) < 2) continue;
    // Keeps one entry per USB device, the first listed. With two ttys on device A and one on
    // device B, the result is a single pointer to A's first tty.
    if (std::none_of(firsts.begin(), firsts.end(), [&](const platform::UsbSerialDevice* f) {
          return f->usbDevice == d.usbDevice;
        })) {
      firsts.push_back(&d);
    }
  }
  return firsts;
}

// Vendor and product are passed apart from `ids` because a candidate's rule is printed while no id
// is set; the interfaces come from `ids` in either case.
void PrintRule(std::FILE* out, const std::string& vendor, const std::string& product,
               const platform::UsbHandsetIds& ids) {
  std::fprintf(
      out,
      "udev rule for it (one line in /etc/udev/rules.d/70-hv82tl.rules, then sudo "
      "udevadm control --reload and plug the handset in again):\n  %s\n",
      platform::UdevRuleLine(vendor, product, ids.dataInterface, ids.modemInterface).c_str());
}

}  // namespace

// Returns 0 when both ports pass, 1 when either does not, EXIT_NOT_STARTED for a refused prefix
// and EXIT_USAGE for malformed USB settings.
int RunSetupCheck(std::FILE* out) {
  const std::string prefix = platform::MachinePrefix::Root();
  std::fprintf(out, "machine prefix: %s\n",
               prefix.empty() ? "(none: set NORVANE_PREFIX or HOME)" : prefix.c_str());
  if (std::string why; !platform::PrefixIsPrivate(&why)) {
    std::fprintf(out, "refused: %s\n", why.c_str());
    return EXIT_NOT_STARTED;  // as the wizard refuses it
  }
  if (settings::kSyntheticPackage) {
    std::fprintf(out, "package: the synthetic demo package (only simulated handsets)\n");
  }
  // Another wizard on the prefix holds its ports; its lock tells who it is.
  struct stat prefixStat {};
  // The lock is tried only on a prefix that exists. A held lock is reported without ending the
  // check, and the lock object is gone at the end of this block, before the ports are looked at.
  if (!prefix.empty() && ::stat(prefix.c_str(), &prefixStat) == 0) {
    std::unique_ptr<platform::PrefixLock> lock;
    std::string why;
    if (platform::PrefixLock::Take(&lock, &why) == platform::PrefixLock::Outcome::kHeld) {
      std::fprintf(out, "another wizard runs: %s\n", why.c_str());
    }
  }

  std::string error;
  const auto ids = UsbIdsOfThisRun(&error);
  if (!ids) {
    std::fprintf(out, "USB settings: %s\n", error.c_str());
    return EXIT_USAGE;
  }
  if (ids->known()) {
    std::fprintf(out, "handset's USB id: %s:%s, data interface %s, modem interface %s\n",
                 ids->vendor.c_str(), ids->product.c_str(), ids->dataInterface.c_str(),
                 ids->modemInterface.c_str());
  } else {
    std::fprintf(out,
                 "handset's USB id: not set (NORVANE_USB_ID): the ports are not announced "
                 "by themselves; system.reg is read as it stands\n");
  }

  const std::string sysfs = platform::SysfsRoot();
  const std::string dev = platform::DevRoot();
  const auto devices = platform::ListUsbSerialDevices(sysfs, dev);
  std::fprintf(out, "USB serial devices (%s):\n", sysfs.c_str());
  if (devices.empty()) std::fprintf(out, "  none\n");
  bool idMatches = false;
  for (const auto& d : devices) {
    // Stays true once any listed device has matched; it later separates "wrong id or not plugged
    // in" from "right handset, wrong interface".
    idMatches = idMatches || ids->Matches(d);
    std::fprintf(out, "  %-10s %s:%s interface %s  %s%s%s\n", d.name.c_str(), d.vendor.c_str(),
                 d.product.c_str(), d.interface.c_str(), d.node.c_str(),
                 d.nodePresent ? "" : " (no device node)",
                 ids->Matches(d) ? "  <- the handset" : "");
  }
  if (ids->known() && !idMatches) {
    std::fprintf(out, "no USB serial device has the id %s:%s%s\n", ids->vendor.c_str(),
                 ids->product.c_str(),
                 devices.empty() ? " (none is there: is the handset plugged in and in its "
                                   "rewrite mode?)"
                                 : " (those there are listed above: is the id right?)");
  }
  // The rule is printed ahead of the port loop because CheckDevice's ModemManager message refers
  // to "the udev rule printed above".
  if (!ids->known()) {
    for (const platform::UsbSerialDevice* c : Candidates(devices)) {
      std::fprintf(out,
                   "USB device %s:%s has several serial interfaces, as the handset in its "
                   "rewrite mode has: if it is the handset, set NORVANE_USB_ID=%s:%s\n",
                   c->vendor.c_str(), c->product.c_str(), c->vendor.c_str(), c->product.c_str());
      PrintRule(out, c->vendor, c->product, *ids);
    }
  } else if (idMatches) {
    PrintRule(out, ids->vendor, ids->product, *ids);
  }
  platform::HandsetPorts usb;
  // Without a known id there is nothing to search for, and `usb` keeps its default values.
  if (ids->known()) usb = platform::FindHandsetPorts(devices, *ids);

  platform::RegistryData registry;
  if (!prefix.empty()) {
    const std::string file = platform::MachinePrefix::RegistryFile();
    platform::RegistryFileProblem problem = platform::RegistryFileProblem::kNone;
    std::size_t refused = 0;
    std::string text;
    // The text is parsed whatever the problem was; the problem is only reported, and the port loop
    // then works with the keys that were read.
    platform::ReadRegistryText(file, &text, nullptr, &problem);
    registry = platform::RegistryData::Parse(text, &refused);
    if (const std::string why = RegistryProblemText(problem); !why.empty()) {
      std::fprintf(out, "registry: %s %s\n", file.c_str(), why.c_str());
    }
    if (refused > 0) {
      std::fprintf(out,
                   "registry: %s holds %zu key(s) deeper than %zu levels or with a name longer "
                   "than %zu characters; they were read as absent\n",
                   file.c_str(), refused, platform::kMaxRegistryKeyDepth,
                   platform::kMaxRegistryKeyNameLength);
    }
  }

  PortToCheck ports[] = {
      {"data", "DATA", platform::kFullDataKey, platform::kShortDataKey, usb.dataNode},
      {"modem", "MODEM", platform::kFullModemKey, platform::kShortModemKey, usb.modemNode},
  };
  bool usable = true;
  for (const PortToCheck& p : ports) {
    // "DATA" starts with D and takes the data interface, "MODEM" the other. A new row in `ports`
    // would need this choice extended.
    const std::string& interface = p.keyName[0] == 'D' ? ids->dataInterface : ids->modemInterface;
    const int number = AnnouncedNumber(registry, p);
    // The cases run from the strongest source to the weakest: a number in the registry, a node
    // found over USB, a known id without a usable node, and last no id at all. An announced number
    // wins even when a USB node was found as well.
    if (number != 0) {
      const std::string target = Resolved(platform::MachinePrefix::DosDevice(number));
      // The joined "leads to" string is a temporary that lives until the end of this call, so its
      // c_str() is valid while it is printed.
      std::fprintf(out, "%s port: %s announced in system.reg (%s)\n", p.role,
                   platform::DescribePort(static_cast<unsigned>(number)).c_str(),
                   target.empty() ? "leads nowhere" : ("leads to " + target).c_str());
      // CheckDevice stands before `&& usable` so that it runs for each port. If the data port has
      // failed, the modem port is still opened and reported, and the result stays false; the other
      // order would skip it.
      usable =
          CheckDevice(out, platform::DescribePort(static_cast<unsigned>(number)),
                      platform::MachinePrefix::DosDevice(number), static_cast<unsigned>(number)) &&
          usable;
    } else if (!p.usbNode.empty()) {
      std::fprintf(out, "%s port: not announced yet; the wizard will announce %s\n", p.role,
                   p.usbNode.c_str());
      usable = CheckDevice(out, p.usbNode, p.usbNode, std::nullopt) && usable;
    } else if (ids->known()) {
      // The handset's own tty, listed by the kernel but without its node.
      const platform::UsbSerialDevice* seen = nullptr;
      for (const auto& d : devices) {
        // The loop does not stop at a match, so with several devices of the same id the last one
        // listed is named.
        if (ids->Matches(d) && d.interface == interface) seen = &d;
      }
      if (seen != nullptr) {
        std::fprintf(out,
                     "%s port: the handset's %s (interface %s) has no device node %s: udev did "
                     "not make it (is systemd-udevd running? did the rule apply? plug the "
                     "handset in again)\n",
                     p.role, seen->name.c_str(), interface.c_str(), seen->node.c_str());
      } else {
        // The hint about the interface settings is added only if some tty carried the handset's
        // id; otherwise the id or the plug is the likelier cause, as reported further up.
        std::fprintf(
            out, "%s port: none: the handset shows no tty on interface %s%s\n", p.role,
            interface.c_str(),
            idMatches ? " (see NORVANE_USB_DATA_INTERFACE, NORVANE_USB_MODEM_INTERFACE)" : "");
      }
      usable = false;
    } else {
      std::fprintf(out, "%s port: none: %s\n", p.role,
                   platform::MissingPortCause(p.keyName).c_str());
      usable = false;
    }
  }
  std::fprintf(out, "%s\n",
               usable ? "both ports found and usable" : "the handset cannot be reached: see above");
  return usable ? 0 : 1;
}

}  // namespace norvane::app
