// A kernel's view of USB ttys, laid out in a temporary folder as sysfs and
// devtmpfs lay it out: class/tty/NAME links to the tty's folder below its USB
// interface, whose `device` link leads back to the interface (with
// bInterfaceNumber), whose parent, the USB device, has idVendor and
// idProduct; the device node dev/NAME is a link to a pty (or any device).
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace norvane::platform::test {

class FakeUsbTree {
 public:
  FakeUsbTree() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "norvane-usb-tree-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data()) != nullptr ? pattern : "";
    std::filesystem::create_directories(sysfs() + "/class/tty");
    std::filesystem::create_directories(dev());
  }
  ~FakeUsbTree() {
    std::error_code ignored;
    if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
  }
  FakeUsbTree(const FakeUsbTree&) = delete;
  FakeUsbTree& operator=(const FakeUsbTree&) = delete;

  const std::string& root() const { return root_; }
  std::string sysfs() const { return root_ + "/sys"; }
  std::string dev() const { return root_ + "/dev"; }

  // A USB device at `port` (e.g. "1-1") with the ids given.
  void AddUsbDevice(const std::string& port, const std::string& vendor,
                    const std::string& product) {
    const std::string dir = UsbDir(port);
    std::filesystem::create_directories(dir);
    Write(dir + "/idVendor", vendor + "\n");
    Write(dir + "/idProduct", product + "\n");
  }

  // The tty `name` on interface `interface` (two hex digits) of the device at
  // `port`, its node a link to `target`. The sysfs entry comes first and the
  // node last, as the kernel adds them.
  void AddTty(const std::string& port, const std::string& interface, const std::string& name,
              const std::string& target) {
    const std::string iface = InterfaceDir(port, interface);
    std::filesystem::create_directories(iface + "/tty/" + name);
    Write(iface + "/bInterfaceNumber", interface + "\n");
    std::filesystem::create_symlink("../..", iface + "/tty/" + name + "/device");
    std::filesystem::create_symlink(iface + "/tty/" + name, sysfs() + "/class/tty/" + name);
    std::filesystem::create_symlink(target, dev() + "/" + name);
  }

  // Takes the tty away: the node first, then its sysfs entry.
  void RemoveTty(const std::string& name) {
    std::error_code ignored;
    std::filesystem::remove(dev() + "/" + name, ignored);
    const std::string entry = sysfs() + "/class/tty/" + name;
    const auto dir = std::filesystem::read_symlink(entry, ignored);
    std::filesystem::remove(entry, ignored);
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
  }

  // A tty that is no USB device's (a console): sysfs entry without `device`.
  void AddPlainTty(const std::string& name, const std::string& target) {
    std::filesystem::create_directories(sysfs() + "/devices/virtual/tty/" + name);
    std::filesystem::create_symlink(sysfs() + "/devices/virtual/tty/" + name,
                                    sysfs() + "/class/tty/" + name);
    std::filesystem::create_symlink(target, dev() + "/" + name);
  }

 private:
  std::string UsbDir(const std::string& port) const {
    return sysfs() + "/devices/pci0000:00/0000:00:14.0/usb1/" + port;
  }
  std::string InterfaceDir(const std::string& port, const std::string& interface) const {
    return UsbDir(port) + "/" + port + ":1." + std::to_string(std::stoi(interface, nullptr, 16));
  }
  static void Write(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
  }

  std::string root_;
};

}  // namespace norvane::platform::test
