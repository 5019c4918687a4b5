/*
 * Listens to the progress bytes and ends the run with 0 once the maximum reaches 100. A byte
 * restarts the response timer only while the last rise is recent enough, so a stalled phase runs
 * into the time-out.
 */
#include "protocol/pre_loader.h"

#include "common/messages.h"
#include "platform/clock/clock.h"
#include "platform/win/win.h"
#include "protocol/loader_progress.h"

namespace norvane::protocol {
using common::ResultCode;

PreLoader::PreLoader(platform::HWND window, link::CommLink& link)
    : CommunicationProtocol(window, link) {}

PreLoader::~PreLoader() = default;

ResultCode PreLoader::Execute() {
  maxProgress_ = 0;
  lastRise_ = platform::GetTickCount();
  return Run();
}

void PreLoader::StartTimer() {
  platform::SetTimer(window(), common::TIMER_RESPONSE, common::TIMER_RESPONSE_LONG_PERIOD);
}

bool PreLoader::ReceiveStep() {
  std::uint8_t byte = 0;
  // The maximum is tested before a byte is taken, so what follows the 100 stays in the link for
  // the next reader.
  while (maxProgress_ < 100 && TakeByte(&byte)) {
    if (byte > maxProgress_) {
      maxProgress_ = byte;
      lastRise_ = platform::GetTickCount();
    }
    if (platform::GetTickCount() - lastRise_ < kProgressStallMs) {
      CommunicationProtocol::ReceiveStep();
    }
    if (maxProgress_ < 100) Report(common::WMU_PROGRESS, maxProgress_);
  }
  return maxProgress_ < 100;
}

}  // namespace norvane::protocol
