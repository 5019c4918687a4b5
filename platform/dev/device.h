// An open serial device, as the serial layer sees it: a tty or an in-process
// device, behind one small interface so that the layer above never knows which
// it got.
//
// Threads: one thread reads and waits (the serial read thread); another writes,
// sets the modem lines, purges, wakes and closes. Wake() is the only call meant
// to cross between them while both run.
#pragma once

#include <cstddef>
#include <cstdint>

namespace norvane::platform {

// Outcome of a read or a write: `count` bytes moved; `ok` false when the device
// failed (the other end hung up, an I/O error), `count` then being what moved
// before the failure. A transfer that moves nothing because nothing is waiting
// or the output queue is full is ok with a count of 0.
struct IoResult {
  bool ok = true;
  std::size_t count = 0;
};

enum class WaitResult {
  kReadable,  // bytes are waiting, or the device hung up (the next read fails)
  kWoken,     // Wake() was called
};

// The line of a serial device, in the platform's codes.
struct LineSettings {
  std::uint32_t baudRate = 9600;
  std::uint8_t byteSize = 8;
  std::uint8_t parity = 0;    // 0 none, 1 odd, 2 even, 3 mark, 4 space
  std::uint8_t stopBits = 0;  // 0 one, 1 one and a half, 2 two
  bool dsrDtrHandshake = false;
  bool ctsRtsHandshake = false;
};

inline constexpr std::uint8_t NOPARITY = 0;
inline constexpr std::uint8_t ODDPARITY = 1;
inline constexpr std::uint8_t EVENPARITY = 2;
inline constexpr std::uint8_t MARKPARITY = 3;
inline constexpr std::uint8_t SPACEPARITY = 4;
inline constexpr std::uint8_t ONESTOPBIT = 0;
inline constexpr std::uint8_t ONE5STOPBITS = 1;
inline constexpr std::uint8_t TWOSTOPBITS = 2;

class Device {
 public:
  // Closes the device if Close() was not called.
  virtual ~Device() = default;

  // Takes up to `size` waiting bytes without waiting for more.
  virtual IoResult Read(std::uint8_t* data, std::size_t size) = 0;
  // Gives the device what its output queue takes now, without waiting.
  virtual IoResult Write(const std::uint8_t* data, std::size_t size) = 0;
  // Bytes in the input queue (0 when the device cannot tell).
  virtual std::size_t BytesWaiting() = 0;

  // Blocks until bytes arrive, the other end hangs up or Wake() is called. A
  // hung-up device reports itself readable once; from then on it waits for
  // Wake() alone, so that a reader never spins on a dead line.
  virtual WaitResult WaitReadable() = 0;
  // Ends the current wait and every later one (closing).
  virtual void Wake() = 0;
  // Makes what Wake() needs, before the first wait; false when it cannot be
  // made (the process is out of descriptors, say), with the reason in the
  // thread's last-error value.
  virtual bool MakeWake() { return true; }

  // Applies the line settings; false when the device refuses them, with the
  // reason in the thread's last-error value.
  virtual bool Configure(const LineSettings& settings) = 0;
  virtual bool SetDtr(bool raised) = 0;
  virtual bool SetRts(bool raised) = 0;
  virtual bool DtrRaised() = 0;
  // Discards both queues.
  virtual bool Purge() = 0;
  // Clears an error state after a failed transfer, so the next one can go on.
  virtual void ClearError() {}

  // The writer may hold, across the pauses of a long write, a lock that the
  // receiving side needs to deliver (the link's lock). While it says so, a
  // device whose deliveries hold back the virtual clock must not hold it back.
  virtual void SetWriterHoldsDelivery(bool /*held*/) {}

  virtual void Close() = 0;
};

}  // namespace norvane::platform
