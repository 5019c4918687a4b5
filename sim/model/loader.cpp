/*
 * Runs the receiving side of a block transfer as a state machine: header wait, data blocks, then
 * flashing phases for some images. Bytes feeds the assembler, Process turns its events into
 * OnFrame or OnEnd, and a block that continues an image must pass Judge, which applies the
 * configured faults, before it is stored. Replies go through Answer, which may delay them; input
 * arriving meanwhile is held and replayed in order. Deadlines are fields, kNever when idle, which
 * NextDue reports and Advance serves. Closing the port ends a transfer but not a flashing phase.
 */
#include "sim/model/loader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "sim/model/command_header.h"
#include "sim/model/version_answer.h"

namespace norvane::sim {

namespace {

// Quiet timeouts in a row after which the loader gives a transfer up.
constexpr int kBlockTimeoutLimit = 10;

// Makes a printable tag for the report and for OnEnd: the bytes A, R, M, 0x00 give "ARM?". Command
// tags are matched on the raw bytes instead.
std::string TagOf(const std::uint8_t* header) {
  std::string tag(reinterpret_cast<const char*>(header + kTagOffset), 4);
  for (char& c : tag) {
    if (c < 0x20 || c > 0x7E) c = '?';
  }
  return tag;
}

}  // namespace

// The NAK faults are copied because Judge counts them down, while the options stay const.
Loader::Loader(HandsetContext& context)
    : context_(context), naksLeft_(context.options().faults.naks) {}

void Loader::Open(std::uint64_t now) {
  open_ = true;
  // PowerOff leaves expected_ and index_ as they were; this puts them back to 1. It must run
  // before pollDue_ is set to now, as it also moves the poll a full interval ahead.
  if (state_ == State::kWaitHeader) WaitForHeader(now);
  pollDue_ = now;  // the host opened the port: tell it at once that the loader is ready
}

void Loader::Close() {
  open_ = false;
  if (state_ == State::kReceiving) AbandonTransfer("port closed during the transfer");
  assembler_.Reset();
  pending_.clear();
  answerDue_ = kNever;
  held_.clear();
  heldNext_ = 0;
  // progressDue_ is left alone: flashing goes on with the port closed, and its progress bytes are
  // lost.
  pollDue_ = quietDue_ = blockDue_ = kNever;
}

void Loader::PowerOff() {
  Close();
  state_ = State::kWaitHeader;
  cursor_.reset();
  progressDue_ = kNever;
  endNaksLeft_ = 0;
}

void Loader::Bytes(std::uint64_t now, const std::uint8_t* data, std::size_t size) {
  const std::uint32_t dropEvery = context_.options().faults.dropEvery;
  std::size_t i = 0;
  while (i < size) {
    // The fast path needs dropping switched off, since each byte must be counted against
    // dropEvery, and no input held back, since this data would overtake it.
    if (dropEvery == 0 && !answerPending() && heldNext_ == held_.size()) {
      // The body of a frame goes in one piece: a frame's 1028 bytes one at
      // a time would cost more than all the rest of a block.
      const std::size_t body = TakeFrameBody(now, data + i, size - i);
      received_ += body;
      i += body;
      if (i == size) break;
    }
    ++received_;
    const std::uint8_t byte = data[i++];
    if (dropEvery != 0 && received_ % dropEvery == 0) {
      ++context_.mutableReport().droppedBytes;
      continue;
    }
    if (answerPending() || heldNext_ < held_.size()) {
      held_.push_back(byte);
    } else {
      Process(now, byte);
    }
  }
}

std::size_t Loader::TakeFrameBody(std::uint64_t now, const std::uint8_t* data, std::size_t size) {
  if (!open_ || (state_ != State::kWaitHeader && state_ != State::kReceiving)) return 0;
  const std::size_t taken = assembler_.FeedBody(data, size);
  if (taken == 0) return 0;
  // What Process does for each byte that leaves a frame unfinished.
  const Timing& timing = context_.options().timing;
  if (state_ == State::kWaitHeader) pollDue_ = now + timing.nakIntervalMs;
  if (state_ == State::kReceiving) blockDue_ = now + timing.blockTimeoutMs;
  quietDue_ = now + timing.frameTimeoutMs;
  return taken;
}

void Loader::Process(std::uint64_t now, std::uint8_t byte) {
  if (!open_) return;  // unplugged halfway through the host's write
  if (state_ != State::kWaitHeader && state_ != State::kReceiving) return;  // busy flashing
  // The host is talking: no poll and no "where is the next block" meanwhile.
  if (state_ == State::kWaitHeader) pollDue_ = now + context_.options().timing.nakIntervalMs;
  if (state_ == State::kReceiving) blockDue_ = now + context_.options().timing.blockTimeoutMs;
  switch (assembler_.Feed(byte)) {
    case FrameAssembler::Event::kNone:
    case FrameAssembler::Event::kNoise:
      quietDue_ = now + context_.options().timing.frameTimeoutMs;
      break;
    case FrameAssembler::Event::kEnd:
      if (state_ == State::kReceiving) {
        quietDue_ = kNever;
        OnEnd(now);
      }
      break;
    case FrameAssembler::Event::kFrame:
      quietDue_ = kNever;
      OnFrame(now);
      break;
  }
}

void Loader::OnFrame(std::uint64_t now) {
  HandsetReport& report = context_.mutableReport();
  const Frame& frame = assembler_.frame();
  if (frame.Check() != FrameFault::kNone) {
    ++report.badFrames;
    Nak(now);
    return;
  }
  if (frame.number() == expected_) {
    if (state_ == State::kWaitHeader) {
      OnHeaderBlock(now);
    } else {
      OnDataBlock(now);
    }
    return;
  }
  // The cast matters at the wrap: with expected_ 0 the block before is 255, not -1. While a header
  // is awaited there is no earlier block, so number 0 then counts as out of sequence.
  if (state_ == State::kReceiving && frame.number() == static_cast<std::uint8_t>(expected_ - 1)) {
    // Our ACK was lost or late and the host sent the block again: take it
    // once only, and let the host go on.
    ++report.duplicates;
    Answer(now, {kAck});
    return;
  }
  ++report.badFrames;  // out of sequence
  Nak(now);
}

// The first matching fault decides. This runs before the block is counted or stored, so a block
// refused with a NAK can be sent again under the same number. After kGone the loader has been
// powered off, and the caller must return at once.
Loader::Verdict Loader::Judge(std::uint64_t now, const BlockRef& block, bool last) {
  const Faults& faults = context_.options().faults;
  if (faults.hangupAt == block) {
    context_.Phase("unplugged at block " + std::to_string(block.block) + " of image " +
                   std::to_string(block.image));
    context_.Unplug(now);
    return Verdict::kGone;
  }
  if (faults.silence == SilencePoint::kBlock && faults.silenceBlock == block) {
    context_.Reach(SilencePoint::kBlock);
    return Verdict::kRefused;
  }
  if (faults.canAt == block) {
    context_.Phase("cancelled at block " + std::to_string(block.block) + " of image " +
                   std::to_string(block.image));
    Answer(now, {kCan});
    ++context_.mutableReport().cans;
    context_.mutableReport().outcome = Outcome::kCancelled;
    // At a header block the image has no entry yet, and back() would be the previous image or
    // none. blockDue_ is cleared after Answer because sending the CAN may just have set it.
    if (state_ == State::kReceiving) {
      context_.mutableReport().images.back().complete = false;
      state_ = State::kWaitHeader;
      cursor_.reset();
      blockDue_ = kNever;
    }
    WaitForHeader(now);
    return Verdict::kRefused;
  }
  if (last && faults.nakLastBlock == block.image && !lastBlockRefused_) {
    lastBlockRefused_ = true;
    context_.Phase("refused the last block of image " + std::to_string(block.image) + " once");
    Nak(now);
    return Verdict::kRefused;
  }
  // A count of 2 refuses the first two copies of the block and takes the third. Spent entries are
  // passed over, so several entries for one block add up.
  for (NakFault& fault : naksLeft_) {
    if (fault.at == block && fault.count > 0) {
      --fault.count;
      Nak(now);
      return Verdict::kRefused;
    }
  }
  return Verdict::kTake;
}

void Loader::OnHeaderBlock(std::uint64_t now) {
  HandsetReport& report = context_.mutableReport();
  const std::uint8_t* header = assembler_.frame().data();
  if (std::memcmp(header, kIdText.data(), kIdText.size()) != 0) {
    Refuse(now, "refused a header without the identification text");
    return;
  }
  const std::string tag = TagOf(header);
  const char* rawTag = reinterpret_cast<const char*>(header + kTagOffset);
  // Tags that begin like a command's are taken for a command header, which
  // must then be exact: a host that gets one wrong is refused, not flashed.
  const bool version = std::memcmp(rawTag, "VER", 3) == 0;
  // SHNF also begins with SH but is not a command here; it goes on to the image path.
  const bool reset = std::memcmp(rawTag, "SH", 2) == 0 && std::memcmp(rawTag, "SHNF", 4) != 0;
  if (version || reset) {
    const HeaderBytes expected =
        version ? CommandHeader(kVersionTag, kVersionWord) : CommandHeader(kResetTag, kResetWord);
    if (std::memcmp(header, expected.data(), expected.size()) != 0) {
      Refuse(now, version ? "refused a malformed VER header" : "refused a malformed SH header");
      return;
    }
    ++report.blocks;
    // A reset gets no ACK. If no restart follows, the next thing the host sees is the poll NAK one
    // interval later.
    if (!version) {
      context_.Phase("reset");
      context_.Reach(SilencePoint::kReset);
      WaitForHeader(now);
      context_.LoaderReset(now);
      return;
    }
    if (!context_.InLoader()) {
      Refuse(now, "refused VER before the reboot into the loader");
      return;
    }
    context_.Phase("version");
    context_.Reach(SilencePoint::kVersion);
    Answer(now, VersionAnswer(context_.options().versionText));
    WaitForHeader(now);
    return;
  }
  if (!context_.InLoader()) {
    Refuse(now, "refused an image before the reboot into the loader");
    return;
  }
  // Images are numbered from 1 and the header is block 1; this image is not in the list yet, hence
  // the + 1.
  const BlockRef block{static_cast<int>(report.images.size()) + 1, 1};
  if (Judge(now, block) != Verdict::kTake) return;
  cursor_.emplace(header);
  imageSize_ = ReadLe32(header + kSizeOffset);
  ReceivedImage image;
  image.tag = tag;
  image.address = cursor_->address();
  // The size the header gives is only a hint, but room for it up front
  // spares the transfer a copy of everything received so far each time the
  // image outgrows its storage (a stall of milliseconds that the host's next
  // block waits out).
  const std::size_t sizeHint = std::min<std::uint32_t>(ReadLe32(header + kSizeOffset), kFlashSize);
  // The extra data field covers the padding of the last block: 1500 bytes in 1024-byte fields
  // arrive as 2048, 548 over.
  image.bytes.reserve(kHeaderSize + sizeHint + kDataField);
  image.bytes.assign(header, header + kHeaderSize);
  image.blocks = 1;
  report.images.push_back(std::move(image));
  ++report.blocks;
  report.outcome = Outcome::kTransferIncomplete;
  char line[96];
  std::snprintf(line, sizeof line, "image %d %s at 0x%08X", block.image, tag.c_str(),
                static_cast<unsigned>(cursor_->address()));
  context_.Phase(line);
  // The state changes before the ACK goes out, because AnswerSent picks the timer to start by
  // state_.
  state_ = State::kReceiving;
  expected_ = 2;
  index_ = 2;
  blockTimeouts_ = 0;
  pollDue_ = kNever;
  Answer(now, {kAck});
}

void Loader::OnDataBlock(std::uint64_t now) {
  HandsetReport& report = context_.mutableReport();
  const BlockRef block{static_cast<int>(report.images.size()), index_};
  if (Judge(now, block, cursor_->OffsetAfterNext() >= imageSize_) != Verdict::kTake) return;
  // The frame number wraps from 255 to 0; index_ does not, so faults can name block 256 and
  // beyond.
  ++expected_;
  ++index_;
  blockTimeouts_ = 0;
  // The answer before the store: the host waits for the one, not the other.
  Answer(now, {kAck});
  const std::uint8_t* data = assembler_.frame().data();
  ReceivedImage& image = report.images.back();
  image.bytes.insert(image.bytes.end(), data, data + kDataField);
  ++image.blocks;
  ++report.blocks;
  cursor_->Store(context_.mutableFlash(), data);
}

// The end byte gets no ACK. After an ARM or LOAD image the host next hears the first progress
// byte, phaseDelayMs later; after others, a poll NAK.
void Loader::OnEnd(std::uint64_t now) {
  HandsetReport& report = context_.mutableReport();
  ReceivedImage& image = report.images.back();
  image.complete = true;
  report.outcome = Outcome::kImagesReceived;
  context_.Phase("image " + std::to_string(report.images.size()) + " complete, " +
                 std::to_string(image.blocks) + " blocks");
  cursor_.reset();
  blockDue_ = kNever;
  const Timing& timing = context_.options().timing;
  // ARM images run the preloader phase and then FFS; LOAD goes straight to FFS.
  if (image.tag.compare(0, 3, "ARM") == 0) {
    state_ = State::kPreloader;
  } else if (image.tag == "LOAD") {
    state_ = State::kFfs;
  } else {
    state_ = State::kWaitHeader;
    WaitForHeader(now);
    return;
  }
  progress_ = -1;  // the phase has not begun
  progressDue_ = now + timing.phaseDelayMs;
}

void Loader::Answer(std::uint64_t now, std::vector<std::uint8_t> bytes) {
  const std::uint32_t latency = context_.options().timing.blockLatencyMs;
  if (latency == 0) {
    context_.Send(PortKind::kData, std::move(bytes), SendKind::kAnswer);
    AnswerSent(now);
    return;
  }
  // The deadline stays that of the first answer: with latency 20, answers given at 100 and 110
  // both leave at 120.
  if (answerPending()) {  // one answer after another: both go out in order
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    return;
  }
  pending_ = std::move(bytes);
  answerDue_ = now + latency;
}

void Loader::Nak(std::uint64_t now) {
  ++context_.mutableReport().naks;
  Answer(now, {kNak});
}

void Loader::Refuse(std::uint64_t now, const char* why) {
  context_.Phase(why);
  ++context_.mutableReport().cans;
  Answer(now, {kCan});
  WaitForHeader(now);
}

void Loader::WaitForHeader(std::uint64_t now) {
  state_ = State::kWaitHeader;
  expected_ = 1;
  index_ = 1;
  pollDue_ = now + context_.options().timing.nakIntervalMs;
}

// Leaves the partial image in the report, so the next one takes the next number. It sets no poll
// time: Close wants none, and Advance calls WaitForHeader afterwards.
void Loader::AbandonTransfer(const char* why) {
  context_.Phase(why);
  state_ = State::kWaitHeader;
  expected_ = 1;
  index_ = 1;
  cursor_.reset();
  blockDue_ = kNever;
}

void Loader::SendPending(std::uint64_t now) {
  // Cleared first, or answerPending() would stop DrainHeld before it replayed a single byte.
  answerDue_ = kNever;
  context_.Send(PortKind::kData, std::move(pending_), SendKind::kAnswer);
  pending_.clear();
  AnswerSent(now);
  DrainHeld(now);
}

void Loader::AnswerSent(std::uint64_t now) {
  // Timers count from the loader's last word: the host has something to
  // answer now.
  const Timing& timing = context_.options().timing;
  if (state_ == State::kReceiving) blockDue_ = now + timing.blockTimeoutMs;
  if (state_ == State::kWaitHeader) pollDue_ = now + timing.nakIntervalMs;
}

// Stops when a held byte leads to a new pending answer; the rest waits for the next SendPending.
// The index moves before Process runs, because an unplug inside it empties held_.
void Loader::DrainHeld(std::uint64_t now) {
  while (!answerPending() && heldNext_ < held_.size()) Process(now, held_[heldNext_++]);
  if (heldNext_ == held_.size()) {
    held_.clear();
    heldNext_ = 0;
  }
}

// A phase sends 0 to 100, 101 bytes in all; then the preloader hands over to FFS, and FFS ends
// with two NAKs. The first tick finds progress_ at -1, logs the phase and applies its silence
// fault before byte 0 goes out.
void Loader::ProgressTick(std::uint64_t now) {
  const Timing& timing = context_.options().timing;
  progressDue_ = now + timing.progressIntervalMs;
  if (progress_ < 0) {
    const bool preloader = state_ == State::kPreloader;
    context_.Phase(preloader ? "preloader" : "ffs");
    context_.Reach(preloader ? SilencePoint::kPreloader : SilencePoint::kFfs);
  }
  if (endNaksLeft_ > 0) {
    --endNaksLeft_;
    context_.Send(PortKind::kData, {kNak}, SendKind::kAnswer);
    if (endNaksLeft_ == 0) {
      progressDue_ = kNever;
      context_.Phase("ffs done");
      WaitForHeader(now);
    }
    return;
  }
  progress_ = std::min(progress_ + 1, 100);
  context_.Send(PortKind::kData, {static_cast<std::uint8_t>(progress_)}, SendKind::kProgress);
  if (progress_ < 100) return;
  if (state_ == State::kPreloader) {
    context_.Phase("preloader done");
    state_ = State::kFfs;
    progress_ = -1;
    progressDue_ = now + timing.phaseDelayMs;
  } else {
    endNaksLeft_ = 2;
  }
}

// A time given here must be one that Advance clears or moves on under the same conditions. A
// deadline reported but not served would keep HandsetModel::Advance looping at that moment
// forever, so the poll and block timers count only when their branches would run.
std::uint64_t Loader::NextDue() const {
  std::uint64_t due = std::min({answerDue_, quietDue_, progressDue_});
  if (open_ && state_ == State::kWaitHeader && !assembler_.InFrame() && !answerPending()) {
    due = std::min(due, pollDue_);
  }
  if (open_ && state_ == State::kReceiving && !answerPending()) due = std::min(due, blockDue_);
  return due;
}

void Loader::Advance(std::uint64_t now) {
  const Timing& timing = context_.options().timing;
  if (answerDue_ <= now) SendPending(now);
  if (quietDue_ <= now) {
    // A frame broke off, or noise came instead of one: ask for it again.
    quietDue_ = kNever;
    assembler_.Reset();
    if (open_ && (state_ == State::kWaitHeader || state_ == State::kReceiving)) {
      ++context_.mutableReport().badFrames;
      Nak(now);
    }
  }
  if (progressDue_ <= now) ProgressTick(now);
  if (!open_) return;
  if (state_ == State::kWaitHeader && pollDue_ <= now && !assembler_.InFrame() &&
      !answerPending()) {
    pollDue_ = now + timing.nakIntervalMs;
    ++context_.mutableReport().nakPolls;
    context_.Send(PortKind::kData, {kNak}, SendKind::kAnswer);
  }
  if (state_ == State::kReceiving && blockDue_ <= now && !answerPending()) {
    // The tenth timeout in a row gives up, after nine NAKs. Only an accepted block resets the
    // count; bad or repeated frames do not.
    if (++blockTimeouts_ >= kBlockTimeoutLimit) {
      AbandonTransfer("gave the transfer up: no block came");
      WaitForHeader(now);
      return;
    }
    Nak(now);
    blockDue_ = now + timing.blockTimeoutMs;
  }
}

}  // namespace norvane::sim
