#include "link/comm_link.h"

#include <algorithm>
#include <climits>

#include "link/comm_log.h"
#include "link/trace_log_switch.h"
#include "platform/clock/clock.h"

namespace norvane::link {

std::atomic<CommLink*> receivingLink{nullptr};

namespace {

void LinkReceiveCallback(const std::uint8_t* data, std::uint32_t count) {
  if (CommLink* link = receivingLink.load()) link->OnReceive(data, count);
}

constexpr std::uint32_t kHighestPort = 255;

// More than a tty's input queue holds.
constexpr int kClearedChunksAtMost = 64;

static_assert(kReceiveBufferSize >= static_cast<int>(kSerialChunkSize),
              "a chunk read into the empty queue must fit whole");

}  // namespace

CommLink::CommLink() : receiveBuffer(std::make_unique<RecvBuffer>(kReceiveBufferSize)) {
  receivingLink.store(this);
}

CommLink::~CommLink() {
  // A port left open would go on calling back into a link that is gone.
  Close();
  CommLink* self = this;
  receivingLink.compare_exchange_strong(self, nullptr);
}

protocol::ResultCode CommLink::Open(std::uint32_t portNumber, std::uint32_t baudRate) {
  const bool log = traceLogEnabled.load();
  protocol::ResultCode result = protocol::RESULT_PORT_OPEN_FAILED;
  if (portNumber == 0) {
    if (log) TheCommLog().OpenRefusedRecord();
  } else {
    // An open port would be lost with its read thread still running.
    Close();
    // A number beyond 255 names no port: its low 8 bits would open another.
    SerialPort* opened = nullptr;
    if (portNumber <= kHighestPort) {
      SerialSettings settings;
      settings.portNumber = static_cast<std::uint8_t>(portNumber);
      settings.baudRate = baudRate;
      settings.byteSize = 8;
      settings.parity = 0;
      settings.stopBits = 0;
      settings.flowFlags = 0;
      opened = SerialOpen(&settings, LinkReceiveCallback);
    }
    {
      std::lock_guard guard(lock);
      port = opened;
    }
    if (opened != nullptr) {
      receiveBuffer->Clear();
      result = protocol::RESULT_OK;
    }
  }
  if (log) TheCommLog().OpenRecord();
  return result;
}

protocol::ResultCode CommLink::Close() {
  directPort = nullptr;
  SerialPort* closing = nullptr;
  {
    std::lock_guard guard(lock);
    closing = port;
    port = nullptr;
  }
  if (closing != nullptr) {
    SerialClose(closing);
    if (traceLogEnabled.load()) TheCommLog().CloseRecord();
  }
  return protocol::RESULT_OK;
}

std::uint32_t CommLink::Send(const std::uint8_t* data, std::uint32_t count) {
  if (traceLogEnabled.load()) TheCommLog().SendRecord(data, count);
  std::uint32_t sent = 0;
  {
    std::lock_guard guard(lock);
    sent = SerialWriteAll(port, data, count);
  }
  // A pause of no length, once the read thread can queue again: on the
  // virtual clock it lets an answer already on its way land before the caller
  // looks, so that runs repeat exactly; on the real clock it costs nothing.
  platform::Sleep(0);
  return sent;
}

std::uint32_t CommLink::Receive(std::uint8_t* destination, std::uint32_t maximum) {
  const int wanted = static_cast<int>(std::min<std::uint32_t>(maximum, INT_MAX));
  int taken = receiveBuffer->Get(destination, wanted);
  if (taken == 0 && wanted > 0 && directPort != nullptr && !directDrained) {
    // The queue is empty, so a whole chunk fits: nothing is dropped.
    std::uint8_t chunk[kSerialChunkSize];
    const std::uint32_t count = ReadPort(chunk);
    directDrained = count < kSerialChunkSize;
    if (count > 0) {
      receiveBuffer->Put(chunk, static_cast<int>(count));
      taken = receiveBuffer->Get(destination, wanted);
    }
  }
  return static_cast<std::uint32_t>(taken);
}

bool CommLink::BeginDirectReceive() {
  if (directPort != nullptr) return false;
  SerialPort* current = nullptr;
  {
    std::lock_guard guard(lock);
    current = port;
  }
  if (SerialBeginDirectRead(current) < 0) return false;
  directPort = current;
  directDrained = false;
  return true;
}

void CommLink::EndDirectReceive() {
  SerialEndDirectRead(directPort);
  directPort = nullptr;
}

int CommLink::WatchedHandle() {
  return SerialReadableHandle(directPort);
}

void CommLink::NoteWatchedEvents(short revents) {
  if (revents == 0) return;
  directDrained = false;
  SerialNoteReadableEvents(directPort, revents);
}

void CommLink::ClearReceive() {
  receiveBuffer->Clear();
  if (directPort == nullptr) return;
  // What the port holds was received too: the read thread would have queued
  // it by now. Bounded, so that a peer that never stops talking cannot hold
  // the caller here.
  std::uint8_t chunk[kSerialChunkSize];
  for (int chunks = 0; chunks < kClearedChunksAtMost; ++chunks) {
    if (ReadPort(chunk) == 0) break;
  }
}

std::uint32_t CommLink::ReadPort(std::uint8_t* chunk) {
  const std::uint32_t count = SerialReadDirect(directPort, chunk, kSerialChunkSize);
  if (count > 0 && traceLogEnabled.load()) TheCommLog().ReceiveRecord(chunk, count);
  return count;
}

void CommLink::OnReceive(const std::uint8_t* data, std::uint32_t count) {
  if (traceLogEnabled.load()) TheCommLog().ReceiveRecord(data, count);
  {
    std::lock_guard guard(lock);
    receiveBuffer->Put(data, static_cast<int>(std::min<std::uint32_t>(count, INT_MAX)));
  }
  // Wakes the protocol's wait loop, which sleeps until bytes arrive.
  platform::TheClock().Notify();
}

}  // namespace norvane::link
