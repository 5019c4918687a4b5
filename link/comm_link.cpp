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

common::ResultCode CommLink::Open(std::uint32_t portNumber, std::uint32_t baudRate) {
  const bool log = traceLogEnabled.load();
  common::ResultCode result = common::RESULT_PORT_OPEN_FAILED;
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
      result = common::RESULT_OK;
    }
  }
  if (log) TheCommLog().OpenRecord();
  return result;
}

common::ResultCode CommLink::Close() {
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
  return common::RESULT_OK;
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
  return static_cast<std::uint32_t>(receiveBuffer->Get(destination, wanted));
}

void CommLink::ClearReceive() {
  receiveBuffer->Clear();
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
