// The handset's loader on the data port: an XMODEM receiver that asks for
// block 1 with NAK, takes command headers ("VER"/"Complete" and "SH"/"RST")
// and images, checks every frame, writes the images into the flash and runs
// the preloader and FFS phases after them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "sim/flash.h"
#include "sim/model/context.h"
#include "sim/model/frame_assembler.h"

namespace norvane::sim {

class Loader {
 public:
  explicit Loader(HandsetContext& context);

  void Open(std::uint64_t now);
  void Close();
  void Bytes(std::uint64_t now, const std::uint8_t* data, std::size_t size);

  std::uint64_t NextDue() const;
  void Advance(std::uint64_t now);

  // The handset restarts: everything but the flash is forgotten.
  void PowerOff();

 private:
  enum class State { kWaitHeader, kReceiving, kPreloader, kFfs };
  enum class Verdict { kTake, kRefused, kGone };

  void Process(std::uint64_t now, std::uint8_t byte);
  std::size_t TakeFrameBody(std::uint64_t now, const std::uint8_t* data, std::size_t size);
  void OnFrame(std::uint64_t now);
  void OnHeaderBlock(std::uint64_t now);
  void OnDataBlock(std::uint64_t now);
  void OnEnd(std::uint64_t now);
  // `last`: the block completes the image as its header's size word gives it.
  Verdict Judge(std::uint64_t now, const BlockRef& block, bool last = false);
  void Answer(std::uint64_t now, std::vector<std::uint8_t> bytes);
  void Refuse(std::uint64_t now, const char* why);
  void Nak(std::uint64_t now);
  void SendPending(std::uint64_t now);
  void AnswerSent(std::uint64_t now);
  void DrainHeld(std::uint64_t now);
  void ProgressTick(std::uint64_t now);
  void WaitForHeader(std::uint64_t now);
  void AbandonTransfer(const char* why);
  bool answerPending() const { return answerDue_ != kNever; }

  HandsetContext& context_;
  std::vector<NakFault> naksLeft_;
  bool open_ = false;
  State state_ = State::kWaitHeader;
  FrameAssembler assembler_;
  std::optional<LoaderCursor> cursor_;
  std::uint8_t expected_ = 1;   // block number of the next frame
  std::uint32_t index_ = 1;     // its place in the image, header block = 1
  std::uint64_t received_ = 0;  // bytes seen, for the dropping receive buffer
  // The size word of the image's header; the fault that refuses a last
  // block acts once.
  std::uint32_t imageSize_ = 0;
  bool lastBlockRefused_ = false;

  std::vector<std::uint8_t> pending_;  // an answer waiting for the block latency
  std::uint64_t answerDue_ = kNever;
  std::vector<std::uint8_t> held_;  // input that came while an answer was pending
  std::size_t heldNext_ = 0;

  std::uint64_t pollDue_ = kNever;   // next NAK asking for block 1
  std::uint64_t quietDue_ = kNever;  // an unfinished frame or noise is given up
  std::uint64_t blockDue_ = kNever;  // no next frame: ask again
  int blockTimeouts_ = 0;
  std::uint64_t progressDue_ = kNever;
  int progress_ = 0;
  int endNaksLeft_ = 0;
};

}  // namespace norvane::sim
