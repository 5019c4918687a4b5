#include "platform/usb/usb_watcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/notes/end_notes.h"

namespace norvane::platform {
namespace {

// Numbers below 3 are the PC's own serial ports on Windows; the driver hands
// out the next free ones.
constexpr int kFirstNumber = 3;
constexpr int kLastNumber = 255;

constexpr std::uint32_t kWatchedEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF;

}  // namespace

HandsetPorts FindHandsetPorts(const std::vector<UsbSerialDevice>& devices,
                              const UsbHandsetIds& ids) {
  HandsetPorts ports;
  for (const UsbSerialDevice& d : devices) {
    if (!ids.Matches(d) || !d.nodePresent) continue;
    if (d.interface != ids.dataInterface && d.interface != ids.modemInterface) continue;
    if (ports.usbDevice.empty()) ports.usbDevice = d.usbDevice;
    if (d.usbDevice != ports.usbDevice) continue;  // a second handset waits its turn
    (d.interface == ids.dataInterface ? ports.dataNode : ports.modemNode) = d.node;
  }
  return ports;
}

UsbWatcher::UsbWatcher(UsbHandsetIds ids, std::string sysfsRoot, std::string devRoot,
                       std::string prefix)
    : ids_(std::move(ids)),
      sysfsRoot_(std::move(sysfsRoot)),
      devRoot_(std::move(devRoot)),
      announcer_(std::move(prefix), AnnouncedKeys::kFull) {}

UsbWatcher::~UsbWatcher() {
  Stop();
}

bool UsbWatcher::Start(std::string* error) {
  if (!announcer_.Prepare(error)) return false;
  inotifyFd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (inotifyFd_ < 0 || wakeFd_ < 0) {
    *error = std::string("cannot watch for devices: ") + std::strerror(errno);
    Stop();
    return false;
  }
  if (::inotify_add_watch(inotifyFd_, devRoot_.c_str(), kWatchedEvents) < 0) {
    *error = "cannot watch " + devRoot_ + " for devices: " + std::strerror(errno);
    Stop();
    return false;
  }
  // The real sysfs reports nothing; a fake tree does. Either is fine.
  ::inotify_add_watch(inotifyFd_, (sysfsRoot_ + "/class/tty").c_str(), kWatchedEvents);
  Rescan();
  thread_ = std::thread(&UsbWatcher::Watch, this);
  return true;
}

void UsbWatcher::Stop() {
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
    thread_.join();
  }
  if (inotifyFd_ >= 0) ::close(inotifyFd_);
  if (wakeFd_ >= 0) ::close(wakeFd_);
  inotifyFd_ = wakeFd_ = -1;
  std::lock_guard hold(lock_);
  Bring(AnnouncedPort::kData, data_, 0, {});
  Bring(AnnouncedPort::kModem, modem_, 0, {});
}

void UsbWatcher::Watch() {
  alignas(inotify_event) char events[4096];
  for (;;) {
    pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {inotifyFd_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[0].revents != 0) return;
    if (fds[1].revents == 0) continue;
    // Drain everything that came, then look once.
    while (::read(inotifyFd_, events, sizeof events) > 0) {
    }
    Rescan();
  }
}

void UsbWatcher::Rescan() {
  const HandsetPorts ports = FindHandsetPorts(ListUsbSerialDevices(sysfsRoot_, devRoot_), ids_);
  std::lock_guard hold(lock_);
  Numbers numbers;
  if (!ports.usbDevice.empty()) numbers = NumbersFor(ports.usbDevice);
  Bring(AnnouncedPort::kData, data_, ports.dataNode.empty() ? 0 : numbers.data, ports.dataNode);
  Bring(AnnouncedPort::kModem, modem_, ports.modemNode.empty() ? 0 : numbers.modem,
        ports.modemNode);
}

std::string UsbWatcher::lastError() const {
  std::lock_guard hold(lock_);
  return lastError_;
}

UsbWatcher::Numbers UsbWatcher::NumbersFor(const std::string& usbDevice) {
  auto known = numbers_.find(usbDevice);
  if (known != numbers_.end()) return known->second;
  Numbers numbers;
  for (int n = kFirstNumber; n <= kLastNumber && numbers.modem == 0; ++n) {
    if (!NumberFree(n)) continue;
    (numbers.data == 0 ? numbers.data : numbers.modem) = n;
  }
  numbers_[usbDevice] = numbers;
  return numbers;
}

// A number is free when no device of this run has it and the prefix has no
// link of that name, unless the link leads into the device root: that is a
// port a driver announced for a USB device that has since gone.
bool UsbWatcher::NumberFree(int number) const {
  for (const auto& [device, given] : numbers_) {
    if (given.data == number || given.modem == number) return false;
  }
  const std::string link = announcer_.linkPath(number);
  char target[4096];
  const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
  if (length < 0) {
    struct stat st {};
    return ::lstat(link.c_str(), &st) != 0;
  }
  const std::string to(target, static_cast<std::size_t>(length));
  return to.rfind(devRoot_ + "/", 0) == 0;
}

void UsbWatcher::Bring(AnnouncedPort port, Announced& announced, int number,
                       const std::string& node) {
  if (announced.number == number && announced.node == node) return;
  std::string error;
  // The wizard goes on without the ports; the user reads why once the screen
  // is gone (a note is kept once however often it comes).
  const auto failed = [this](const std::string& why) {
    lastError_ = why;
    AddEndNote("the handset's ports were not announced: " + why);
  };
  if (announced.number != 0 && announced.number != number) {
    if (!announcer_.Withdraw(port, announced.number, &error)) failed(error);
    announced = {};
  }
  if (number != 0) {
    if (announcer_.Announce(port, number, node, &error)) {
      announced = {number, node};
    } else {
      failed(error);
    }
  } else if (announced.number != 0) {
    if (!announcer_.Withdraw(port, announced.number, &error)) failed(error);
    announced = {};
  }
}

}  // namespace norvane::platform
