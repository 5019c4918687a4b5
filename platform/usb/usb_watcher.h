// The stand-in for the handset's USB driver with a real handset: while the
// wizard runs, it watches the kernel's ttys and, when a USB device with the
// handset's ids is there, announces its data and modem ports in the machine
// prefix (registry values and dosdevices links, as the simulated handset's
// driver does); it withdraws them when the device goes and announces them
// again, under the same COM numbers, when the device comes back under other
// tty names (the handset re-enumerates when it restarts into its loader).
//
// It notices changes with inotify on the device root, where devtmpfs makes
// and removes the nodes of ttys as the kernel adds and removes them, and on
// class/tty under the sysfs root (which a fake tree in a test fires, and the
// real sysfs does not, harmlessly). Every change rescans the whole tree, so a
// lost or merged event costs nothing.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "platform/reg/port_announcer.h"
#include "platform/usb/usb_devices.h"

namespace norvane::platform {

// The ports the watcher would announce for the devices it sees: the first
// USB device with the handset's ids that shows a tty on either interface.
struct HandsetPorts {
  std::string usbDevice;  // empty: no handset
  std::string dataNode;   // empty: that interface has no tty with a node
  std::string modemNode;
};
HandsetPorts FindHandsetPorts(const std::vector<UsbSerialDevice>& devices,
                              const UsbHandsetIds& ids);

class UsbWatcher {
 public:
  UsbWatcher(UsbHandsetIds ids, std::string sysfsRoot, std::string devRoot, std::string prefix);
  ~UsbWatcher();
  UsbWatcher(const UsbWatcher&) = delete;
  UsbWatcher& operator=(const UsbWatcher&) = delete;

  // Prepares the prefix, announces what is plugged in now and starts
  // watching. False, with the reason, when the prefix cannot be written or
  // the roots cannot be watched.
  bool Start(std::string* error);
  // Stops watching and withdraws what it announced.
  void Stop();

  // Looks at the tree once more and brings the prefix in line with it
  // (the watching thread does this on every change).
  void Rescan();

  // The last failure to write the prefix, if any.
  std::string lastError() const;

 private:
  struct Numbers {
    int data = 0;
    int modem = 0;
  };
  struct Announced {
    int number = 0;  // 0: not announced
    std::string node;
  };

  void Watch();
  Numbers NumbersFor(const std::string& usbDevice);
  bool NumberFree(int number) const;
  void Bring(AnnouncedPort port, Announced& announced, int number, const std::string& node);

  const UsbHandsetIds ids_;
  const std::string sysfsRoot_;
  const std::string devRoot_;
  PortAnnouncer announcer_;

  mutable std::mutex lock_;  // the state below; one rescan at a time
  std::map<std::string, Numbers>
      numbers_;  // COM numbers given to each USB device, kept for the run
  Announced data_;
  Announced modem_;
  std::string lastError_;

  int inotifyFd_ = -1;
  int wakeFd_ = -1;
  std::thread thread_;
};

}  // namespace norvane::platform
