#include "protocol/xmodem_download.h"

#include <algorithm>

#include "common/messages.h"
#include "platform/clock/clock.h"
#include "protocol/block_frame.h"

namespace norvane::protocol {
using common::RESULT_CANCELLED;
using common::RESULT_TOO_MANY_NAKS;
using common::ResultCode;

std::uint32_t TransferProgress(std::uint32_t total, std::uint32_t remaining) {
  // In 64 bits: the 32-bit product would overflow from 42,949,673 bytes on.
  const std::uint64_t passed = total - remaining;
  return static_cast<std::uint32_t>(passed * 100 / total);
}

XModemDownLoad::XModemDownLoad(platform::HWND window, link::CommLink& link)
    : CommunicationProtocol(window, link) {}

XModemDownLoad::~XModemDownLoad() = default;

ResultCode XModemDownLoad::Download(const std::uint8_t* data, std::uint32_t total,
                                    bool pauseBeforeEnd, bool noGapSkip,
                                    std::uint32_t addressBase) {
  data_ = data;
  total_ = total;
  pauseBeforeEnd_ = pauseBeforeEnd;
  noGapSkip_ = noGapSkip;
  addressBase_ = addressBase;
  offset_ = 0;
  blockLength_ = 0;
  remaining_ = total;
  nakCount_ = 0;
  blockNumber_ = 1;
  state_ = kWaitingForNak;
  repeat_ = false;
  blockIndex_ = 0;
  awaitingSince_ = platform::GetTickCount();
  return Run();
}

XModemDownLoad::Place XModemDownLoad::Where() const {
  // The blocks the image takes, counted as they would go out: the header
  // block, then up to 1024 bytes each, the gap left out.
  std::uint32_t blocks = 1;
  std::uint32_t offset = std::min(total_, kHeaderBlockSize);
  std::uint32_t remaining = total_ - offset;
  while (remaining > 0) {
    const std::uint32_t length = std::min(remaining, kBlockDataSize);
    offset += length;
    remaining -= length;
    ++blocks;
    if (!noGapSkip_ && addressBase_ + offset - kHeaderBlockSize == kGapAddress) {
      const std::uint32_t skipped = std::min(remaining, kGapSize);
      offset += skipped;
      remaining -= skipped;
    }
  }
  return {blockIndex_, blocks, nakCount_};
}

bool XModemDownLoad::ReceiveStep() {
  std::uint8_t byte = 0;
  while (TakeByte(&byte)) {
    const bool awaited =
        state_ == kWaitingForNak
            ? byte == kNak
            : state_ == kAwaitingAnswer && (byte == kAck || byte == kNak || byte == kCan);
    if (awaited || platform::GetTickCount() - awaitingSince_ < kAnswerWindowMs) {
      CommunicationProtocol::ReceiveStep();
    }
    if (state_ == kWaitingForNak) {
      if (byte == kNak) OnFirstNak();
    } else if (state_ == kAwaitingAnswer) {
      OnAnswer(byte);
    }
  }
  return true;
}

void XModemDownLoad::OnFirstNak() {
  ClearReceive();
  // An image shorter than its header goes out whole in block 1: `remaining`
  // never wraps and no byte outside the image is read.
  const std::uint32_t length = std::min(total_, kHeaderBlockSize);
  blockOffset_ = offset_;
  blockRemaining_ = remaining_;
  blockLength_ = length;
  SendFrame(data_, blockNumber_, length);
  blockIndex_ = 1;
  awaitingSince_ = platform::GetTickCount();
  ++blockNumber_;
  offset_ += length;
  remaining_ -= length;
  state_ = kAwaitingAnswer;
}

void XModemDownLoad::OnAnswer(std::uint8_t byte) {
  switch (byte) {
    case kAck:
      nakCount_ = 0;
      state_ = kBlockDue;
      break;
    case kNak:
      --blockNumber_;
      offset_ = blockOffset_;
      remaining_ = blockRemaining_;
      repeat_ = true;
      if (++nakCount_ > kNakLimit) {
        state_ = kFinished;
        Raise(RESULT_TOO_MANY_NAKS);
      }
      state_ = kBlockDue;
      break;
    case kCan:
      Raise(RESULT_CANCELLED);
    default:
      break;
  }
}

bool XModemDownLoad::SendStep() {
  if (state_ != kBlockDue) return state_ != kFinished;
  // A repeat carries the same bytes again, also the 128 of the header block.
  const std::uint32_t length = repeat_ ? blockLength_ : std::min(remaining_, kBlockDataSize);
  if (length == 0 && !repeat_) {
    // Only an image of 128 bytes or less gets here: its header was all of it.
    SendEnd();
    return false;
  }
  if (!repeat_) ++blockIndex_;
  repeat_ = false;
  const bool headerBlock = offset_ == 0;
  blockOffset_ = offset_;
  blockRemaining_ = remaining_;
  blockLength_ = length;
  SendFrame(data_ + offset_, blockNumber_, length);
  awaitingSince_ = platform::GetTickCount();
  ++blockNumber_;
  remaining_ -= length;
  offset_ += length;
  // A repeated header block is the header block still: no gap lies behind
  // it and it reports no progress, as when it first went out.
  if (!headerBlock) {
    SkipGapAfterBlock();
    Report(common::WMU_PROGRESS, TransferProgress(total_, remaining_));
    if (remaining_ == 0) {
      state_ = kAwaitingAnswer;
      if (pauseBeforeEnd_) {
        // The pause before the end byte gives the loader time to answer the
        // last block: a NAK has it sent again (and the pause with it), a CAN
        // ends the transfer, an ACK or nothing lets the end byte go.
        platform::Sleep(kEndPauseMs);
        ReceiveStep();
        if (state_ == kBlockDue && repeat_) return true;
      }
      SendBlock(nullptr, 0, 0);
      state_ = kFinished;
      return false;
    }
  }
  state_ = kAwaitingAnswer;
  return true;
}

void XModemDownLoad::SkipGapAfterBlock() {
  if (noGapSkip_ || addressBase_ + offset_ - kHeaderBlockSize != kGapAddress) return;
  const std::uint32_t skipped = std::min(remaining_, kGapSize);
  offset_ += skipped;
  remaining_ -= skipped;
}

void XModemDownLoad::SendEnd() {
  if (pauseBeforeEnd_) platform::Sleep(kEndPauseMs);
  SendBlock(nullptr, 0, 0);
  state_ = kFinished;
}

}  // namespace norvane::protocol
