// The far end of an in-process device: a simulated handset living in the same
// process, registered by a test under a port name such as "COM5". The serial
// layer opens it like a tty and never knows the difference.
//
// Writes of the host reach the peer synchronously, on the writing thread. The
// peer answers through its HostChannel; those bytes reach the host through the
// serial port's real read thread. Under the VirtualClock the device is an
// Activity: time does not move while answered bytes wait to be delivered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace norvane::platform {

class HostChannel {
 public:
  virtual ~HostChannel() = default;
  // Queues bytes for the host's read thread.
  virtual void SendToHost(const std::uint8_t* data, std::size_t size) = 0;
  // The device goes away (an unplugged cable): the host's reads fail from now
  // on, as they do on a tty whose other end hung up.
  virtual void Hangup() = 0;
};

class InProcessPeer {
 public:
  virtual ~InProcessPeer() = default;
  // Asked when the host opens the port; false refuses (a port announced but
  // not openable). `channel` stays valid until OnHostClose.
  virtual bool OnHostOpen(HostChannel& channel) = 0;
  virtual void OnHostClose() = 0;
  virtual void OnHostWrite(const std::uint8_t* data, std::size_t size) = 0;
  virtual void OnHostDtr(bool /*raised*/) {}
};

// Registers `peer` (not owned) under a port name ("COM5"); both "COM5" and
// "\\.\COM5" then open it. Registration replaces an earlier one of the name.
void RegisterInProcessDevice(const std::string& portName, InProcessPeer* peer);
void UnregisterInProcessDevice(const std::string& portName);

}  // namespace norvane::platform
