// The simulated handset's model fed arbitrary host bytes on both ports, with
// its ports opened and closed and time moving in any steps, under any of its
// faults. It must stay a strict, crash-free peer:
//  - Advance ends and leaves nothing due at or before the time it was given;
//  - the driver announces a port only while it is not announced, withdraws
//    only an announced one, and nothing goes to a port after its withdrawal;
//  - the loader takes no more frames than the host sent well-formed ones, and
//    every image it reports begins with the payload of such a frame;
//  - the command line stays locked, silent and out of the loader until the
//    host has sent the access command;
//  - the report's command lines hold neither code.
//
// The input: two bytes of options, then a little program (any other byte is
// traffic on the current port, sent at the next token or at the end):
//   0xF0 t   time moves on by one of eight steps (0 ms to 2 min)
//   0xF1     the other port
//   0xF2     the current port is opened (if announced) or closed
//   0xF3 x   the access command (x even) or the shipment command (x odd)
//   0xF4 n   a well-formed data frame numbered n
//   0xF5 k   a well-formed block 1: a command header or an image header
//   0xF6 c   a command line: reboot loader, sum, downloadfinalize, or junk
#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "norvane/settings.h"
#include "sim/model/command_header.h"
#include "sim/model/handset_model.h"
#include "sim/wire.h"

namespace {

using namespace norvane;
using namespace norvane::sim;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kSteps[] = {0, 1, 10, 100, 1000, 5000, 30000, 120000};

std::string_view AccessCode() {
  return {settings::kAccessCode, settings::kAccessCodeLength};
}
std::string_view ShipmentCode() {
  return {settings::kShipmentCode, settings::kShipmentCodeLength};
}

HandsetOptions OptionsOf(std::uint8_t a, std::uint8_t b) {
  HandsetOptions options;
  Faults& f = options.faults;
  f.garbage = (a & 0x01) != 0;
  if ((a & 0x02) != 0) f.silence = static_cast<SilencePoint>(1 + b % 10);
  if ((a & 0x04) != 0) f.naks.push_back(NakFault{BlockRef{1 + (b >> 7), 1u + b % 5}, 1u + b % 3});
  if ((a & 0x08) != 0) f.canAt = BlockRef{1, 1u + b % 4};
  if ((a & 0x10) != 0) f.hangupAt = BlockRef{1 + (b >> 7), 1u + (b >> 2) % 4};
  f.wrongSumA = (a & 0x20) != 0;
  f.shipmentFailures = (a & 0x40) != 0 ? 1 + b % 2 : 0;
  f.missingShSum = (a & 0x80) != 0;
  f.dataPortDelayMs = (b & 0x40) != 0 ? 1500 : 0;
  if ((b & 0x30) == 0x30) f.unopenable = (b & 0x08) != 0 ? PortKind::kData : PortKind::kModem;
  return options;
}

Bytes Frame(std::uint8_t number, const std::uint8_t* payload, std::size_t size) {
  Bytes frame{kSoh, number, static_cast<std::uint8_t>(255 - number)};
  std::uint8_t sum = 0;
  for (std::size_t i = 0; i < kDataField; ++i) {
    const std::uint8_t b = i < size ? payload[i] : kPadByte;
    frame.push_back(b);
    sum = static_cast<std::uint8_t>(sum + b);
  }
  frame.push_back(sum);
  return frame;
}

Bytes HeaderBlock(std::uint8_t kind) {
  static constexpr std::string_view kTags[] = {"LOAD", "ARM9", "SHNF", "XYZW"};
  HeaderBytes header{};
  switch (kind % 6) {
    case 0:
      header = CommandHeader(kVersionTag, kVersionWord);
      break;
    case 1:
      header = CommandHeader(kResetTag, kResetWord);
      break;
    default: {
      std::fill(header.begin(), header.end(), ' ');
      std::copy(kIdText.begin(), kIdText.end(), header.begin());
      const std::string_view tag = kTags[kind % 6 - 2];
      std::copy(tag.begin(), tag.end(), header.begin() + kTagOffset);
      WriteLe32(header.data() + kAddressOffset, (kind >> 3) * 0x100000u);
      WriteLe32(header.data() + kSizeOffset, 128 + 1024 * ((kind >> 3) % 4));
    }
  }
  return Frame(1, header.data(), header.size());
}

struct Stream {
  Bytes bytes;
  void Add(std::string_view text) { bytes.insert(bytes.end(), text.begin(), text.end()); }
};

// Frames a receiver could take from the stream: at every start byte, 1028
// bytes with the right complement and checksum.
std::vector<Bytes> WellFormedFrames(const Bytes& s) {
  std::vector<Bytes> frames;
  for (std::size_t i = 0; i + kFrameSize <= s.size(); ++i) {
    if (s[i] != kSoh || s[i + 2] != static_cast<std::uint8_t>(255 - s[i + 1])) continue;
    std::uint8_t sum = 0;
    for (std::size_t j = 0; j < kDataField; ++j)
      sum = static_cast<std::uint8_t>(sum + s[i + 3 + j]);
    if (sum == s[i + 3 + kDataField])
      frames.emplace_back(s.begin() + i + 3, s.begin() + i + 3 + kDataField);
  }
  return frames;
}

class Driver {
 public:
  explicit Driver(HandsetOptions options) : model_(std::move(options)) {
    model_.PowerUp(now_);
    Take();
  }

  void Run(const std::uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
      const std::uint8_t b = data[i];
      const bool has_arg = i + 1 < size;
      if (b < 0xF0 || b > 0xF6) {
        pending_.push_back(b);
        continue;
      }
      Flush();
      const std::uint8_t x = has_arg ? data[i + 1] : 0;
      switch (b) {
        case 0xF0:
          ++i;
          Advance(now_ + kSteps[x % 8]);
          break;
        case 0xF1:
          data_ = !data_;
          break;
        case 0xF2:
          ToggleOpen();
          break;
        case 0xF3:
          ++i;
          Text((x & 1) == 0 ? "AT" + std::string(AccessCode()) + "\r\n"
                            : std::string(ShipmentCode()) + "shipment kelv noclear\r\n");
          break;
        case 0xF4: {
          ++i;
          Bytes payload(kDataField);
          for (std::size_t j = 0; j < payload.size(); ++j)
            payload[j] = static_cast<std::uint8_t>(x * 31 + j);
          pending_ = Frame(x, payload.data(), payload.size());
          break;
        }
        case 0xF5:
          ++i;
          pending_ = HeaderBlock(x);
          break;
        case 0xF6: {
          ++i;
          static constexpr const char* kLines[] = {"reboot loader\r\n", "sum\r\n",
                                                   "downloadfinalize\r\n", "xyz\r\n"};
          Text(kLines[x % 4]);
          break;
        }
      }
      Flush();
    }
    Flush();
    Advance(now_ + 600000);  // whatever it still does by itself
  }

  void CheckEnd() const {
    const HandsetReport& report = model_.report();
    const std::vector<Bytes> frames = WellFormedFrames(sent_[0].bytes);
    FUZZ_CHECK(report.blocks + report.duplicates <= frames.size());
    for (const ReceivedImage& image : report.images) {
      if (image.bytes.empty()) continue;
      const std::size_t n = std::min<std::size_t>(image.bytes.size(), kHeaderSize);
      FUZZ_CHECK(std::any_of(frames.begin(), frames.end(), [&](const Bytes& f) {
        return std::equal(image.bytes.begin(), image.bytes.begin() + n, f.begin());
      }));
    }
    const std::string modem(sent_[1].bytes.begin(), sent_[1].bytes.end());
    const bool access_sent = modem.find("AT" + std::string(AccessCode())) != std::string::npos;
    if (!access_sent) {
      FUZZ_CHECK(!model_.unlocked() && !model_.InLoader());
      FUZZ_CHECK(!modemAnswered_);
    }
    for (const std::string& line : report.commands) {
      FUZZ_CHECK(line.find(AccessCode()) == std::string::npos);
      FUZZ_CHECK(line.find(ShipmentCode()) == std::string::npos);
    }
  }

 private:
  PortKind port() const { return data_ ? PortKind::kData : PortKind::kModem; }
  static std::size_t Slot(PortKind p) { return p == PortKind::kData ? 0 : 1; }

  void Text(const std::string& text) { pending_.insert(pending_.end(), text.begin(), text.end()); }

  void Flush() {
    if (pending_.empty()) return;
    const std::size_t s = Slot(port());
    if (open_[s]) {
      sent_[s].bytes.insert(sent_[s].bytes.end(), pending_.begin(), pending_.end());
      if (data_) {
        model_.OnDataBytes(now_, pending_.data(), pending_.size());
      } else {
        model_.OnModemBytes(now_, pending_.data(), pending_.size());
      }
      Take();
      Advance(now_);
    }
    pending_.clear();
  }

  void ToggleOpen() {
    const std::size_t s = Slot(port());
    if (open_[s]) {
      open_[s] = false;
      model_.OnPortClosed(port(), now_);
    } else if (announced_[s] && openable_[s]) {
      open_[s] = true;
      model_.OnPortOpened(port(), now_);
    }
    Take();
    Advance(now_);
  }

  void Advance(std::uint64_t to) {
    // As its owner does: every due moment in turn, then the time asked for.
    for (int guard = 0;; ++guard) {
      FUZZ_CHECK(guard < 1000000);
      const std::uint64_t due = model_.NextDue();
      if (due > to) break;
      FUZZ_CHECK(due >= now_);
      now_ = due;
      model_.Advance(now_);
      Take();
      FUZZ_CHECK(model_.NextDue() > now_);
    }
    now_ = to;
  }

  void Take() {
    bool withdrawn[2] = {false, false};
    for (const HandsetOutput& out : model_.TakeOutput()) {
      const std::size_t s = Slot(out.port);
      switch (out.kind) {
        case HandsetOutput::Kind::kSend:
          FUZZ_CHECK(!withdrawn[s] && open_[s] && announced_[s]);
          FUZZ_CHECK(!out.bytes.empty());
          if (s == 1) modemAnswered_ = true;
          break;
        case HandsetOutput::Kind::kAnnounce:
          FUZZ_CHECK(!announced_[s]);
          announced_[s] = true;
          openable_[s] = out.openable;
          break;
        case HandsetOutput::Kind::kWithdraw:
          FUZZ_CHECK(announced_[s]);
          announced_[s] = false;
          withdrawn[s] = true;
          if (open_[s]) {
            // The host sees the hang-up and closes its handle.
            open_[s] = false;
            model_.OnPortClosed(out.port, now_);
          }
          break;
      }
    }
  }

  HandsetModel model_;
  std::uint64_t now_ = 0;
  bool data_ = true;
  Bytes pending_;
  std::array<bool, 2> announced_{};
  std::array<bool, 2> openable_{};
  std::array<bool, 2> open_{};
  std::array<Stream, 2> sent_;
  bool modemAnswered_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  Driver driver(OptionsOf(data[0], data[1]));
  driver.Run(data + 2, size - 2);
  driver.CheckEnd();
  return 0;
}
