// The base of every exchange with the handset: the response timer, the wait
// loop that lets an exchange send, consume received bytes and pump the
// thread's messages in turn, and the block frame of the loader.
//
// An object is made for one exchange with the controller's window and link,
// run once through the set-up operation of its class, and destroyed. It never
// opens, closes or owns the link.
#pragma once

#include <cstdint>

#include "common/result_code.h"
#include "link/comm_link.h"
#include "platform/win/types.h"

namespace norvane::protocol {
using common::ResultCode;

class CommunicationProtocol {
 public:
  CommunicationProtocol(platform::HWND window, link::CommLink& link);
  CommunicationProtocol(const CommunicationProtocol&) = delete;
  CommunicationProtocol& operator=(const CommunicationProtocol&) = delete;

  // The virtual operations, in the order of their slots.
 protected:
  // A step returning false ends the run with 0.
  virtual bool SendStep();
  // False for TIMER_RESPONSE: the handset stayed silent for the period.
  virtual bool OnTimer(std::uintptr_t timerId);
  // Restarts the response timer. Derived classes call it once for every byte
  // they process, so the period counts from the last byte.
  virtual bool ReceiveStep();
  virtual bool OnAbortRequest();
  virtual void StartTimer();
  virtual void StopTimer();

 public:
  // Stops the response timer, whether or not the object ever ran.
  virtual ~CommunicationProtocol();

 protected:
  // Performs the exchange: 0 when a step ended it, RESULT_TIMEOUT,
  // RESULT_ABORTED, or the code a step raised.
  ResultCode Run();

  // Ends the run at once with `code`. Only a step running inside Run may call
  // it: Run catches the code, so it never leaves the procedure.
  [[noreturn]] static void Raise(ResultCode code);

  // One block frame with the first `length` bytes (1 to 1024) of `payload`,
  // or, for length 0, the end byte alone. The outcome of the send is not
  // looked at: a block that did not arrive shows as the handset's silence.
  void SendBlock(const std::uint8_t* payload, std::uint8_t number, std::uint32_t length);
  // A block frame, even for an empty payload (then all padding).
  void SendFrame(const std::uint8_t* payload, std::uint8_t number, std::uint32_t length);

  // The link, as the steps use it. Taking a byte counts as work done in the
  // current pass, as does a message taken from the queue; sending does not:
  // the wait loop blocks after a pass that took nothing.
  bool TakeByte(std::uint8_t* byte);
  void SendBytes(const std::uint8_t* data, std::uint32_t size);
  void ClearReceive();

  // Sends one of the program's messages to the window, synchronously.
  void Report(unsigned message, std::uint32_t wParam);

  platform::HWND window() const { return window_; }

 private:
  // Takes the thread's waiting messages (platform::PumpMessages, which ends
  // once a timer comes a second time); false when one ended the run, with
  // its code in `result`.
  bool PumpMessages(ResultCode* result);
  // Waits for a byte, a message or the next due timer.
  void Wait();

  platform::HWND window_;
  link::CommLink& link_;
  bool workDone_ = false;
};

}  // namespace norvane::protocol
