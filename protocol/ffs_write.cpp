/*
 * Follows the phase in two stages, told apart by maxProgress_: below 100 each byte is a progress
 * value, from 100 on the bytes are checked for the two closing NAKs. When the maximum stops rising
 * for too long, bytes no longer restart the timer, and the run ends by time-out.
 */
#include "protocol/ffs_write.h"

#include "common/messages.h"
#include "platform/clock/clock.h"
#include "platform/win/win.h"
#include "protocol/block_frame.h"
#include "protocol/loader_progress.h"

namespace norvane::protocol {
using common::ResultCode;

FFSWrite::FFSWrite(platform::HWND window, link::CommLink& link)
    : CommunicationProtocol(window, link) {}

FFSWrite::~FFSWrite() = default;

ResultCode FFSWrite::Execute() {
  maxProgress_ = 0;
  lastRise_ = platform::GetTickCount();
  return Run();
}

void FFSWrite::StartTimer() {
  platform::SetTimer(window(), common::TIMER_RESPONSE, common::TIMER_RESPONSE_LONG_PERIOD);
}

bool FFSWrite::ReceiveStep() {
  std::uint8_t byte = 0;
  bool taken = TakeByte(&byte);
  while (taken && maxProgress_ < 100) {
    if (byte > maxProgress_) {
      maxProgress_ = byte;
      lastRise_ = platform::GetTickCount();
    }
    if (platform::GetTickCount() - lastRise_ < kProgressStallMs) {
      CommunicationProtocol::ReceiveStep();
    }
    // A lower byte repeats the maximum, so the page never goes back; a value over 100 is not
    // shown.
    if (maxProgress_ <= 100) Report(common::WMU_PROGRESS, maxProgress_);
    std::uint8_t next = 0;
    taken = TakeByte(&next);
    // The byte after the one that reached 100 is already taken here, so it must be kept for the
    // NAK check below.
    if (taken) byte = next;
  }
  if (maxProgress_ < 100) return true;
  // After the progress, each pass looks at one byte: only NAKs count, and
  // they no longer restart the response timer.
  if (byte == kNak) ++endNakCount_;
  return endNakCount_ < 2;
}

}  // namespace norvane::protocol
