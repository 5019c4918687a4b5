#include "link/serial_port.h"

#include <cstdio>
#include <new>
#include <system_error>

#include "platform/clock/clock.h"
#include "platform/dev/comm_device.h"
#include "platform/win/win.h"

namespace norvane::link {
namespace {

constexpr int kWriteAttempts = 1000;
constexpr std::uint32_t kWritePauseMs = 10;

// Releases what a half-made record holds, leaving the last-error value alone.
void Release(SerialPort* port) {
  if (port->handle) port->handle->Close();
  delete port;
}

void ReadThread(SerialPort* port) {
  platform::Device& device = *port->handle;
  while (port->running.load()) {
    if (device.WaitReadable() != platform::WaitResult::kReadable) continue;
    // A wake-up for received characters is delivered even when none is left
    // to read: the callback then sees a chunk of 0 bytes.
    const std::uint32_t count = SerialRead(port, port->readBuffer, kSerialChunkSize);
    port->callback(port->readBuffer, count);
  }
}

// The device's form of the line settings: the settings as given, DTR and RTS
// held on unless a handshake drives them, no software flow control.
platform::LineSettings LineOf(const SerialSettings& settings) {
  platform::LineSettings line;
  line.baudRate = settings.baudRate;
  line.byteSize = settings.byteSize;
  line.parity = settings.parity;
  line.stopBits = settings.stopBits;
  line.dsrDtrHandshake = (settings.flowFlags & FLOW_DSR_DTR) != 0;
  line.ctsRtsHandshake = (settings.flowFlags & FLOW_CTS_RTS) != 0;
  return line;
}

}  // namespace

SerialPort* SerialOpen(const SerialSettings* settings, SerialReceiveCallback callback) {
  if (settings == nullptr || callback == nullptr) {
    platform::SetLastError(SERIAL_ERR_PARAM);
    return nullptr;
  }
  SerialPort* port = new (std::nothrow) SerialPort;
  if (port == nullptr) {
    platform::SetLastError(SERIAL_ERR_ALLOC);
    return nullptr;
  }
  port->callback = callback;

  char name[16];
  std::snprintf(name, sizeof name, "COM%d", settings->portNumber);
  port->handle = platform::OpenCommDevice(name);
  if (!port->handle) {
    std::snprintf(name, sizeof name, "\\\\.\\COM%d", settings->portNumber);
    port->handle = platform::OpenCommDevice(name);
  }
  if (!port->handle) {
    platform::SetLastError(SERIAL_ERR_OPEN);
    Release(port);
    return nullptr;
  }
  // Without its wake the read thread's wait could never be ended, nor the
  // port closed.
  if (!port->handle->MakeWake()) {
    platform::SetLastError(SERIAL_ERR_SETUP);
    Release(port);
    return nullptr;
  }

  // Nothing received before the open counts; the purge's result is not
  // checked, the acceptance of the line settings decides.
  port->handle->Purge();
  if (!port->handle->Configure(LineOf(*settings))) {
    Release(port);  // the device's own code stays in the last-error value
    return nullptr;
  }

  port->running.store(true);
  try {
    port->readThread = std::thread(ReadThread, port);
  } catch (const std::system_error&) {
    port->running.store(false);
    platform::SetLastError(SERIAL_ERR_THREAD);
    Release(port);
    return nullptr;
  }

  if (!port->handle->SetDtr(true)) {
    SerialClose(port);
    platform::SetLastError(SERIAL_ERR_SETUP);
    return nullptr;
  }
  return port;
}

void SerialClose(SerialPort* port) {
  if (port == nullptr) return;
  bool threadEnded = true;
  if (port->handle) {
    port->running.store(false);
    port->handle->Wake();
    if (port->readThread.joinable()) {
      try {
        port->readThread.join();
      } catch (const std::system_error&) {
        // Called on the read thread itself (from the callback): it ends once
        // the callback returns, and still reads the record until then.
        platform::SetLastError(SERIAL_ERR_THREAD);
        port->readThread.detach();
        threadEnded = false;
      }
    }
    port->handle->SetDtr(false);
    port->handle->Purge();
    port->handle->Close();
  }
  if (threadEnded) delete port;
}

std::uint32_t SerialWrite(SerialPort* port, const std::uint8_t* data, std::uint32_t count) {
  if (port == nullptr || !port->handle || data == nullptr) {
    platform::SetLastError(SERIAL_ERR_PARAM);
    return 0;
  }
  std::uint32_t total = 0;
  while (total < count) {
    const platform::IoResult r = port->handle->Write(data + total, count - total);
    total += static_cast<std::uint32_t>(r.count);
    if (!r.ok) {
      port->handle->ClearError();
      platform::SetLastError(SERIAL_ERR_IO);
      break;
    }
    if (r.count == 0) break;  // the output queue is full: the rest waits
  }
  return total;
}

std::uint32_t SerialRead(SerialPort* port, std::uint8_t* buffer, std::uint32_t maximum) {
  if (port == nullptr || !port->handle || buffer == nullptr) {
    platform::SetLastError(SERIAL_ERR_PARAM);
    return 0;
  }
  // A device's read takes only what is waiting, never waiting for more: no
  // need to ask first how much that is, which would cost a call to the
  // driver for every chunk.
  const platform::IoResult r = port->handle->Read(buffer, maximum);
  if (!r.ok) {
    port->handle->ClearError();
    platform::SetLastError(SERIAL_ERR_IO);
  }
  return static_cast<std::uint32_t>(r.count);
}

std::uint32_t SerialWriteAll(SerialPort* port, const std::uint8_t* data, std::uint32_t count) {
  // The caller may hold a lock that the receive callback takes (the link's)
  // through every pause below.
  platform::Device* device = port != nullptr ? port->handle.get() : nullptr;
  if (device != nullptr) device->SetWriterHoldsDelivery(true);
  // A write that left bytes over is tried again after a pause; after the
  // last attempt the line gets the same pause once more, whatever went out,
  // so that the handset always has that gap between two writes.
  std::uint32_t written = 0;
  for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
    written += SerialWrite(port, data + written, count - written);
    if (written >= count) break;
    platform::Sleep(kWritePauseMs);
  }
  platform::Sleep(kWritePauseMs);
  if (device != nullptr) device->SetWriterHoldsDelivery(false);
  return count;
}

}  // namespace norvane::link
