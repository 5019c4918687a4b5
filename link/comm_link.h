// The link: the one object between the protocol objects and the serial port.
// It owns the open port, queues what the read thread receives until a
// protocol object takes it, writes what they send, and records every open,
// send, receive and close in the trace log while that is on.
//
// Threads and locks: the user's thread opens, sends, receives, clears and
// closes; the read thread delivers every chunk through OnReceive, whatever
// the device and the clock. `lock` serialises sending, the
// queueing of received bytes and the detaching of the port on close; the
// receive buffer has its own lock, always taken after the link's. No lock is
// held while the port is closed, because closing waits for the read thread,
// which may be waiting for `lock` in OnReceive.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "common/result_code.h"
#include "link/recv_buffer.h"
#include "link/serial_port.h"

namespace norvane::link {

inline constexpr int kReceiveBufferSize = 4096;

class CommLink {
 public:
  CommLink();
  // Closes a port still open (its owner normally has).
  ~CommLink();
  CommLink(const CommLink&) = delete;
  CommLink& operator=(const CommLink&) = delete;

  // RESULT_OK when COM`portNumber` is open (8N1, no flow control, at
  // `baudRate`), RESULT_PORT_OPEN_FAILED otherwise; port 0 is never tried.
  common::ResultCode Open(std::uint32_t portNumber, std::uint32_t baudRate);
  // Closes the port if one is open; returns 0.
  common::ResultCode Close();
  // Writes all bytes (see SerialWriteAll); returns the count given.
  std::uint32_t Send(const std::uint8_t* data, std::uint32_t count);
  // Takes received bytes without waiting; 0 when none wait.
  std::uint32_t Receive(std::uint8_t* destination, std::uint32_t maximum);
  // Discards what was received: what the caller takes from now on arrived
  // after this call, apart from a chunk the read thread was handing over.
  void ClearReceive();

  // A chunk from the read thread. Bytes that do not fit are dropped.
  void OnReceive(const std::uint8_t* data, std::uint32_t count);

 private:
  std::mutex lock;
  SerialPort* port = nullptr;
  std::unique_ptr<RecvBuffer> receiveBuffer;
};

// The link that receives from the serial read thread: the callback carries no
// context, so it finds its link here. Set by a link's construction, cleared by
// its destruction; one link exists at a time.
extern std::atomic<CommLink*> receivingLink;

}  // namespace norvane::link
