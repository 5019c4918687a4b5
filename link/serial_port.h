// The serial port: opens and configures one COM port, runs a read thread that
// hands every received chunk to a callback, writes, and closes in order.
//
// A plain function layer over a heap record. Failures give a null, false or
// short result and one of the codes below in the calling thread's last-error
// value (platform::GetLastError).
//
// Threads: SerialOpen, SerialWrite, SerialWriteAll and SerialClose are called
// on one thread, the port's user; SerialRead and the callback run on the read
// thread. SerialClose waits for the read thread, so the callback must never
// wait for anything the closing thread holds while it closes. Every byte the
// port receives reaches the user through the callback, on a tty as on an
// in-process device.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "platform/dev/device.h"
#include "platform/win/types.h"

namespace norvane::link {

inline constexpr std::uint8_t FLOW_DSR_DTR = 0x01;
inline constexpr std::uint8_t FLOW_CTS_RTS = 0x02;

inline constexpr platform::DWORD SERIAL_ERR_ALLOC = 1;   // the record cannot be allocated
inline constexpr platform::DWORD SERIAL_ERR_OPEN = 2;    // no name of the port opens
inline constexpr platform::DWORD SERIAL_ERR_SETUP = 3;   // no wake for the read thread, or no DTR
inline constexpr platform::DWORD SERIAL_ERR_PARAM = 4;   // a required pointer is missing
inline constexpr platform::DWORD SERIAL_ERR_IO = 5;      // a read or write failed
inline constexpr platform::DWORD SERIAL_ERR_THREAD = 6;  // the read thread cannot start or end

inline constexpr std::uint32_t kSerialChunkSize = 4096;

struct SerialSettings {
  std::uint8_t portNumber = 0;  // n of COMn
  std::uint32_t baudRate = 0;
  std::uint8_t byteSize = 8;
  std::uint8_t parity = 0;     // platform code, 0 none
  std::uint8_t stopBits = 0;   // platform code, 0 one stop bit
  std::uint8_t flowFlags = 0;  // FLOW_DSR_DTR, FLOW_CTS_RTS; other bits ignored
};

// Called on the read thread with each chunk; the bytes are valid only during
// the call. A chunk may be empty.
using SerialReceiveCallback = void (*)(const std::uint8_t* data, std::uint32_t count);

// The port record: made by SerialOpen, owned by its caller until SerialClose.
struct SerialPort {
  std::unique_ptr<platform::Device> handle;
  SerialReceiveCallback callback = nullptr;
  std::thread readThread;
  // Cleared by SerialClose on the user's thread, read by the read thread.
  std::atomic<bool> running{false};
  // The read thread's own buffer, reused for every chunk.
  std::uint8_t readBuffer[kSerialChunkSize] = {};
};

// Opens COMn, trying the plain name and then "\\.\COMn". On success the port
// is configured (the settings, DTR and RTS on, both queues purged), DTR is
// raised and the read thread runs. On failure nothing stays open and the
// result is null: codes 1, 2, 3, 4 or 6, or, when the device refused the
// configuration, the device's own code.
SerialPort* SerialOpen(const SerialSettings* settings, SerialReceiveCallback callback);

// Stops and joins the read thread, drops DTR, purges, closes and frees the
// record. A null record is accepted and does nothing. Code 6 when the read
// thread could not be joined; closing goes on.
void SerialClose(SerialPort* port);

// Writes what the device takes now; returns the count taken. Code 5 on a
// failure (the count is then what went out before it), 4 for a missing
// pointer.
std::uint32_t SerialWrite(SerialPort* port, const std::uint8_t* data, std::uint32_t count);

// Reads at most `maximum` bytes, never more than are waiting. Code 5 on a
// failure (a hung-up line), 4 for a missing pointer.
std::uint32_t SerialRead(SerialPort* port, std::uint8_t* buffer, std::uint32_t maximum);

// Writes all bytes in up to 1000 attempts, pausing 10 ms after each attempt
// that left bytes over, and 10 ms once more at the end, in every case.
// Returns `count` whatever went out: failures are hidden from the caller.
std::uint32_t SerialWriteAll(SerialPort* port, const std::uint8_t* data, std::uint32_t count);

}  // namespace norvane::link
