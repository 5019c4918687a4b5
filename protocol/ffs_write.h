// The FFS phase: the handset reports its progress in single bytes up to 100
// (the page gets every value up to and including 100), then ends the phase
// with two NAK bytes.
#pragma once

#include "protocol/communication_protocol.h"

namespace norvane::protocol {
using common::ResultCode;

class FFSWrite final : public CommunicationProtocol {
 public:
  FFSWrite(platform::HWND window, link::CommLink& link);
  ~FFSWrite() override;

  ResultCode Execute();

 private:
  bool ReceiveStep() override;
  void StartTimer() override;  // the long response period

  std::uint32_t maxProgress_ = 0;
  std::uint32_t endNakCount_ = 0;  // counted from construction, not per run
  std::uint32_t lastRise_ = 0;     // tick count when the progress last rose
};

}  // namespace norvane::protocol
