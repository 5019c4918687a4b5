// The preloader phase after an ARM image: the handset reports its progress in
// single bytes until one reaches 100; the page gets every value below 100.
#pragma once

#include "protocol/communication_protocol.h"

namespace norvane::protocol {
using common::ResultCode;

class PreLoader final : public CommunicationProtocol {
 public:
  PreLoader(platform::HWND window, link::CommLink& link);
  ~PreLoader() override;

  ResultCode Execute();

 private:
  bool ReceiveStep() override;
  void StartTimer() override;  // the long response period

  std::uint32_t maxProgress_ = 0;
  std::uint32_t lastRise_ = 0;  // tick count when the progress last rose
};

}  // namespace norvane::protocol
