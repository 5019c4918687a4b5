// One image to the loader, XMODEM-style with the 8-bit checksum: the loader
// asks for the first block with NAK and answers every block with ACK, NAK
// (repeat it) or CAN (stop). Block 1 carries the image's 128-byte header;
// every later block up to 1024 bytes of the rest. The end byte follows the
// last block without waiting for its answer; where the sender pauses before
// the end byte, what the loader said about the last block during the pause
// is read first (a NAK repeats the block, a CAN ends the transfer).
//
// The loader's flash has no memory for 15 MiB from target address 0x1000000:
// unless told otherwise, the transfer leaves that stretch of the image out.
#pragma once

#include <cstdint>

#include "protocol/answer_window.h"
#include "protocol/communication_protocol.h"

namespace norvane::protocol {
using common::ResultCode;

inline constexpr std::uint32_t kNakLimit = 500;
inline constexpr std::uint32_t kGapAddress = 0x1000000;
inline constexpr std::uint32_t kGapSize = 0xF00000;
inline constexpr std::uint32_t kEndPauseMs = 6000;

// The percentage of an image passed (sent or skipped); exact for every
// length a 32-bit count can hold. `total` is not 0.
std::uint32_t TransferProgress(std::uint32_t total, std::uint32_t remaining);

class XModemDownLoad final : public CommunicationProtocol {
 public:
  XModemDownLoad(platform::HWND window, link::CommLink& link);
  ~XModemDownLoad() override;

  // `data` (not owned) must stay valid for the call. `addressBase` is the
  // target address of the first byte after the header.
  ResultCode Download(const std::uint8_t* data, std::uint32_t total, bool pauseBeforeEnd,
                      bool noGapSkip, std::uint32_t addressBase);

  // Where the transfer stood when it ended, for the cause of a failure: the
  // block in flight (counted within the image from 1, the header block being
  // 1; 0 before the loader asked for the first), the number of blocks the
  // image takes, and the NAKs the block got in a row.
  struct Place {
    std::uint32_t block = 0;
    std::uint32_t blocks = 0;
    std::uint32_t naks = 0;
  };
  Place Where() const;

 private:
  enum State { kWaitingForNak = 0, kAwaitingAnswer = 1, kBlockDue = 2, kFinished = 3 };

  bool SendStep() override;
  bool ReceiveStep() override;

  void OnFirstNak();
  void OnAnswer(std::uint8_t byte);
  void SkipGapAfterBlock();
  void SendEnd();

  std::uint32_t offset_ = 0;
  std::uint32_t blockLength_ = 0;
  std::uint32_t remaining_ = 0;
  std::uint32_t nakCount_ = 0;
  std::uint8_t blockNumber_ = 0;
  int state_ = kWaitingForNak;
  const std::uint8_t* data_ = nullptr;
  std::uint32_t total_ = 0;
  bool pauseBeforeEnd_ = false;
  bool noGapSkip_ = false;
  std::uint32_t addressBase_ = 0;
  std::uint32_t blockIndex_ = 0;  // the block in flight, from 1; never wraps
  // Where the last block began, to go back to on NAK (a gap skip after it
  // is undone with it); `repeat_` makes the next block that same one again.
  std::uint32_t blockOffset_ = 0;
  std::uint32_t blockRemaining_ = 0;
  bool repeat_ = false;
  // Tick count when the transfer began or the last block went out: bytes
  // other than the answers it waits for keep it alive for kAnswerWindowMs
  // from then.
  std::uint32_t awaitingSince_ = 0;
};

}  // namespace norvane::protocol
