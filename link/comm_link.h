// The link: the one object between the protocol objects and the serial port.
// It owns the open port, queues what the read thread receives until a
// protocol object takes it, writes what they send, and records every open,
// send, receive and close in the trace log while that is on.
//
// Threads and locks: the user's thread opens, sends, receives, clears and
// closes; the read thread calls OnReceive, except while the user reads
// directly (BeginDirectReceive). `lock` serialises sending, the
// queueing of received bytes and the detaching of the port on close; the
// receive buffer has its own lock, always taken after the link's. No lock is
// held while the port is closed, because closing waits for the read thread,
// which may be waiting for `lock` in OnReceive.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "link/recv_buffer.h"
#include "link/serial_port.h"
#include "protocol/result_code.h"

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
  protocol::ResultCode Open(std::uint32_t portNumber, std::uint32_t baudRate);
  // Closes the port if one is open; returns 0.
  protocol::ResultCode Close();
  // Writes all bytes (see SerialWriteAll); returns the count given.
  std::uint32_t Send(const std::uint8_t* data, std::uint32_t count);
  // Takes received bytes without waiting; 0 when none wait. While reading
  // directly, an empty queue is first filled from the port.
  std::uint32_t Receive(std::uint8_t* destination, std::uint32_t maximum);
  // Discards what was received, the port's own queue too while reading
  // directly.
  void ClearReceive();

  // For the run of one exchange the user's thread may read the port itself:
  // it then waits for bytes on the descriptor that WatchedHandle gives, in
  // its own idle wait, and Receive reads them. Nothing changes when the port
  // cannot be read so (no port, an in-process device, the virtual clock).
  // True when this call took the reading over; only such a call is to be
  // ended, so that an exchange run inside another does not end the outer
  // one's.
  bool BeginDirectReceive();
  void EndDirectReceive();
  // The descriptor to watch while reading directly; -1 when there is none
  // (not reading directly, or the line hung up).
  int WatchedHandle();
  // What the wait saw on that descriptor.
  void NoteWatchedEvents(short revents);
  // A chunk from the read thread. Bytes that do not fit are dropped.
  void OnReceive(const std::uint8_t* data, std::uint32_t count);

 private:
  // Reading directly: what the port holds, at most a chunk, recorded in the
  // trace log as the read thread records its chunks.
  std::uint32_t ReadPort(std::uint8_t* chunk);

  std::mutex lock;
  SerialPort* port = nullptr;
  // The port while its user reads directly; only the user's thread touches
  // it. `directDrained`: the last direct read left the port's queue empty,
  // so the next one waits until the wait has seen the port readable again.
  SerialPort* directPort = nullptr;
  bool directDrained = false;
  std::unique_ptr<RecvBuffer> receiveBuffer;
};

// The link that receives from the serial read thread: the callback carries no
// context, so it finds its link here. Set by a link's construction, cleared by
// its destruction; one link exists at a time.
extern std::atomic<CommLink*> receivingLink;

}  // namespace norvane::link
