/*
 * Forwards device registration to the platform's in-process device functions through one stateless
 * table object, created on first use and shared by its callers.
 */
#include "sim/in_process_handset.h"

namespace norvane::sim {

namespace {

class Platform final : public DeviceTable {
 public:
  void Register(const std::string& portName, platform::InProcessPeer* peer) override {
    platform::RegisterInProcessDevice(portName, peer);
  }
  void Unregister(const std::string& portName) override {
    platform::UnregisterInProcessDevice(portName);
  }
};

}  // namespace

DeviceTable& PlatformDeviceTable() {
  static Platform table;
  return table;
}

}  // namespace norvane::sim
