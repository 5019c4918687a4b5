// XModemDownLoad against arbitrary loader bytes (see protocol_harness.h for
// the script), with an image of any length in a buffer of exactly its size,
// any address (often one that meets the gap) and either option.
//
// Properties: the run ends with 0, RESULT_TIMEOUT, RESULT_CANCELLED or
// RESULT_TOO_MANY_NAKS in bounded virtual time, reading nothing outside the
// image; the host writes only whole frames of the image's blocks in their
// order (the same block again only after a NAK, byte for byte; the next one
// only after an ACK) and the end byte once, after the last block, when it
// reports 0 (unless the line was hung up); the progress reports follow the
// blocks.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "common/messages.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/protocol_harness.h"
#include "protocol/xmodem_download.h"

namespace {

using namespace norvane;
using namespace norvane::protocol;
using namespace norvane::common;

struct Block {
  std::uint32_t offset, length, passed;  // passed: image bytes sent or skipped after it
};

// The blocks of a clean transfer, as the protocol lays them out.
std::vector<Block> Blocks(std::uint32_t total, bool noGapSkip, std::uint32_t address) {
  std::vector<Block> blocks;
  std::uint32_t offset = std::min<std::uint32_t>(total, 128);
  blocks.push_back(Block{0, offset, offset});
  std::uint32_t remaining = total - offset;
  while (remaining > 0) {
    const std::uint32_t length = std::min<std::uint32_t>(remaining, 1024);
    Block b{offset, length, 0};
    offset += length;
    remaining -= length;
    if (!noGapSkip && address + offset - 128 == 0x1000000u) {
      const std::uint32_t skip = std::min<std::uint32_t>(remaining, 0xF00000);
      offset += skip;
      remaining -= skip;
    }
    b.passed = offset;
    blocks.push_back(b);
  }
  return blocks;
}

bool IsFrameOf(const fuzz::Bytes& w, const std::uint8_t* image, std::size_t index, const Block& b) {
  if (w.size() != 1028 || w[0] != 0x01) return false;
  const auto number = static_cast<std::uint8_t>(index + 1);
  if (w[1] != number || w[2] != static_cast<std::uint8_t>(255 - number)) return false;
  std::uint8_t sum = 0;
  for (std::size_t i = 0; i < 1024; ++i) {
    const std::uint8_t expected = i < b.length ? image[b.offset + i] : 0x1B;
    if (w[3 + i] != expected) return false;
    sum = static_cast<std::uint8_t>(sum + expected);
  }
  return w[1027] == sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const bool pauseBeforeEnd = (data[0] & 1) != 0;
  const bool noGapSkip = (data[0] & 2) != 0;
  const std::uint32_t total = 1 + (static_cast<std::uint32_t>(data[1]) << 8 | data[2]) % 7400;
  // Mostly an address that the transfer's gap is met from, a few blocks on.
  const std::uint32_t address =
      (data[0] & 4) != 0 ? data[3] * 0x10101u : 0x1000000u - 1024u * (data[3] % 8);
  auto image = std::make_unique<std::uint8_t[]>(total);
  for (std::uint32_t i = 0; i < total; ++i) image[i] = static_cast<std::uint8_t>(i * 131 + 7);

  fuzz::ProtocolWorld world(fuzz::ParseScript(data + 4, size - 4));
  world.procedure().progressMessage = common::WMU_PROGRESS;
  ResultCode result = 0;
  {
    XModemDownLoad transfer(world.window(), world.link());
    result = transfer.Download(image.get(), total, pauseBeforeEnd, noGapSkip, address);
  }
  world.Dump(result);
  FUZZ_CHECK(result == RESULT_OK || result == RESULT_TIMEOUT || result == RESULT_CANCELLED ||
             result == RESULT_TOO_MANY_NAKS);
  world.CheckBound(30000, 6000 + 30);

  const std::vector<Block> blocks = Blocks(total, noGapSkip, address);
  std::vector<std::uint32_t> progress;  // what the blocks sent must have reported
  long current = -1;                    // index of the last block sent
  std::size_t repeats = 0;              // of it in a row
  bool ended = false, nak = false, ack = false, can = false, hungUp = false;
  for (const fuzz::LineEntry& e : world.peer().line()) {
    hungUp = hungUp || e.hangup;
    if (!e.fromHost) {
      for (const std::uint8_t b : e.bytes) {
        nak = nak || b == 0x15;
        ack = ack || b == 0x06;
        can = can || b == 0x18;
      }
      continue;
    }
    FUZZ_CHECK(!ended);
    if (e.bytes.size() == 1 && e.bytes[0] == 0x04) {
      FUZZ_CHECK(current == static_cast<long>(blocks.size()) - 1);
      ended = true;
      continue;
    }
    const auto next = static_cast<std::size_t>(current + 1);
    if (current >= 0 && IsFrameOf(e.bytes, image.get(), current, blocks[current])) {
      FUZZ_CHECK(nak);  // the same block again: a NAK asked for it
      ++repeats;
    } else {
      FUZZ_CHECK(next < blocks.size() && IsFrameOf(e.bytes, image.get(), next, blocks[next]));
      FUZZ_CHECK(current < 0 ? nak : ack);  // the first block on a NAK, the next on an ACK
      current = static_cast<long>(next);
      repeats = 0;
    }
    if (current > 0)
      progress.push_back(
          static_cast<std::uint32_t>(std::uint64_t{blocks[current].passed} * 100 / total));
    nak = ack = false;
  }
  // The end byte goes out unchecked: after a hang-up it is lost.
  FUZZ_CHECK(ended ? result == RESULT_OK : result != RESULT_OK || hungUp);
  if (result == RESULT_CANCELLED) FUZZ_CHECK(can);
  if (result == RESULT_TOO_MANY_NAKS) FUZZ_CHECK((repeats == 500 && nak) || hungUp);
  if (std::getenv("NORVANE_FUZZ_DEBUG") != nullptr) {
    std::fprintf(stderr, "total %u address 0x%X gap %s, expected progress:", total, address,
                 noGapSkip ? "off" : "on");
    for (const std::uint32_t p : progress) std::fprintf(stderr, " %u", p);
    std::fprintf(stderr, "\n");
  }
  // Bytes in flight when the line was hung up may or may not be taken: one
  // more block may then have gone out (unseen) and reported its progress.
  const std::vector<std::uint32_t>& got = world.procedure().progress;
  FUZZ_CHECK(got == progress || (hungUp && got.size() == progress.size() + 1 &&
                                 std::equal(progress.begin(), progress.end(), got.begin())));
  return 0;
}
