#include "protocol/communication_protocol.h"

#include "common/messages.h"
#include "platform/clock/clock.h"
#include "platform/win/win.h"
#include "protocol/block_frame.h"

namespace norvane::protocol {
using common::RESULT_ABORTED;
using common::RESULT_OK;
using common::RESULT_TIMEOUT;
using common::ResultCode;

namespace {

// What Raise throws and Run catches; nothing else ever sees it.
struct RaisedResult {
  ResultCode code;
};

}  // namespace

CommunicationProtocol::CommunicationProtocol(platform::HWND window, link::CommLink& link)
    : window_(window), link_(link) {}

CommunicationProtocol::~CommunicationProtocol() {
  platform::KillTimer(window_, common::TIMER_RESPONSE);
}

bool CommunicationProtocol::SendStep() {
  return true;
}

bool CommunicationProtocol::OnTimer(std::uintptr_t timerId) {
  return timerId != common::TIMER_RESPONSE;
}

bool CommunicationProtocol::ReceiveStep() {
  StartTimer();
  return true;
}

bool CommunicationProtocol::OnAbortRequest() {
  return false;
}

void CommunicationProtocol::StartTimer() {
  platform::SetTimer(window_, common::TIMER_RESPONSE, common::TIMER_RESPONSE_PERIOD);
}

void CommunicationProtocol::StopTimer() {
  platform::KillTimer(window_, common::TIMER_RESPONSE);
}

void CommunicationProtocol::Raise(ResultCode code) {
  throw RaisedResult{code};
}

ResultCode CommunicationProtocol::Run() {
  link_.ClearReceive();
  ResultCode result = RESULT_OK;
  StartTimer();
  try {
    workDone_ = false;
    if (ReceiveStep()) {
      for (;;) {
        if (!SendStep() || !ReceiveStep() || !PumpMessages(&result)) break;
        // A pass that found nothing: wait for a byte, a message or the next
        // due timer (the response timer at the latest) instead of polling.
        if (!workDone_) Wait();
        workDone_ = false;
      }
    }
  } catch (const RaisedResult& raised) {
    result = raised.code;
  }
  StopTimer();
  return result;
}

void CommunicationProtocol::Wait() {
  // The link wakes the wait when its read thread has queued bytes.
  platform::WaitForWork(platform::kForever);
}

bool CommunicationProtocol::PumpMessages(ResultCode* result) {
  // The platform's pump ends once a timer comes a second time, so a timer
  // slower than its period cannot keep the run from reading and sending.
  return platform::PumpMessages([&](const platform::MSG& msg) {
    workDone_ = true;
    if (msg.message == platform::WM_TIMER && !OnTimer(msg.wParam)) {
      *result = RESULT_TIMEOUT;
      return false;
    }
    if (msg.message == common::WMU_ABORT && !OnAbortRequest()) {
      *result = RESULT_ABORTED;
      return false;
    }
    return true;
  });
}

void CommunicationProtocol::SendBlock(const std::uint8_t* payload, std::uint8_t number,
                                      std::uint32_t length) {
  if (length == 0) {
    SendBytes(&kEndByte, 1);
  } else {
    SendFrame(payload, number, length);
  }
}

void CommunicationProtocol::SendFrame(const std::uint8_t* payload, std::uint8_t number,
                                      std::uint32_t length) {
  const BlockFrame frame = BuildBlockFrame(payload, number, length);
  SendBytes(frame.data(), kBlockFrameSize);
}

bool CommunicationProtocol::TakeByte(std::uint8_t* byte) {
  if (link_.Receive(byte, 1) != 1) return false;
  workDone_ = true;
  return true;
}

void CommunicationProtocol::SendBytes(const std::uint8_t* data, std::uint32_t size) {
  // A send is no work that another pass could follow up: what comes next
  // waits for the answer, a message or a timer, which the wait sees. So the
  // run waits as soon as the bytes are out, leaving the processor to the
  // driver that carries them.
  link_.Send(data, size);
}

void CommunicationProtocol::ClearReceive() {
  link_.ClearReceive();
}

void CommunicationProtocol::Report(unsigned message, std::uint32_t wParam) {
  platform::SendMessage(window_, message, wParam, 0);
}

}  // namespace norvane::protocol
