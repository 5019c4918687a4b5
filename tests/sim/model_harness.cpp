/*
 * Plays the host's side of two exchanges: a command line typed on the modem port, and an image
 * sent block by block on the data port. Neither waits in real time. Each asks the model when its
 * next action is due, moves the clock there with Run, and takes what the handset sent meanwhile.
 * SendImage reduces those bytes to one verdict per frame, which decides whether it repeats, goes
 * on or stops. It needs the loader running and the data port open, as EnterLoader leaves them.
 */
#include "model_harness.h"

namespace norvane::sim::test {

namespace {

// The handset's verdict on a frame: the last ACK, NAK or CAN among its bytes
// (the garbage fault may put noise in front), or 0 for none.
std::uint8_t Verdict(const Bytes& answer) {
  for (auto it = answer.rbegin(); it != answer.rend(); ++it) {
    if (*it == 0x06 || *it == 0x15 || *it == 0x18) return *it;
  }
  return 0;
}

}  // namespace

std::string ModelHarness::Command(const std::string& line) {
  constexpr std::uint64_t kResponseTimeMs = 30000;
  const std::uint64_t end = now + kResponseTimeMs;
  WriteModem(line);
  std::string answer = TakeModem();
  while (answer.find("\r\n>") == std::string::npos) {
    const std::uint64_t due = model.NextDue();
    // Also ends the wait when nothing is scheduled, as NextDue is then UINT64_MAX. The answer is
    // returned without its prompt.
    if (due > end) break;
    Run(due > now ? due - now : 0);
    answer += TakeModem();
  }
  return answer;
}

std::vector<std::uint8_t> ModelHarness::SendImage(const Bytes& image, bool gapSkip,
                                                  std::uint32_t addressBase, int maxFrames) {
  std::vector<std::uint8_t> answers;
  std::uint64_t offset = 0, remaining = image.size(), prevOffset = 0, prevRemaining = 0;
  std::size_t lastLength = 0;
  std::uint8_t number = 1;
  auto send = [&](std::size_t length) {
    // Saved before the gap skip below, so a NAK for the last block before the gap goes back to
    // that block and the skip is made again.
    prevOffset = offset;
    prevRemaining = remaining;
    lastLength = length;
    WriteData(BlockFrame(number, image.data() + offset, length));
    ++number;
    offset += length;
    remaining -= length;
    // The offset counts the 128 header bytes, which have no flash address. With base 0xFFF800 the
    // skip comes after two data blocks, at offset 2176. An image that ends inside the gap has
    // nothing left after it.
    if (gapSkip && addressBase + offset - 128 == 0x1000000) {
      const std::uint64_t skip = std::min<std::uint64_t>(remaining, 0xF00000);
      offset += skip;
      remaining -= skip;
    }
  };
  auto await = [&]() {
    Bytes answer = TakeData();
    // Bounded, because a handset that keeps sending bytes without a verdict would hold the loop
    // forever.
    for (int i = 0; Verdict(answer) == 0 && i < 1000; ++i) {
      const std::uint64_t due = model.NextDue();
      if (due == UINT64_MAX) break;
      Run(due > now ? due - now : 0);
      const Bytes more = TakeData();
      answer.insert(answer.end(), more.begin(), more.end());
    }
    return Verdict(answer);
  };
  send(128);
  // Counts frames sent, repeats included, starting from the header. When the limit is reached, the
  // last frame is out but its answer is not awaited.
  for (int frames = 1; frames < maxFrames; ++frames) {
    const std::uint8_t verdict = await();
    answers.push_back(verdict);
    if (verdict == 0 || verdict == 0x18) return answers;
    if (verdict == 0x15) {
      --number;
      offset = prevOffset;
      remaining = prevRemaining;
      send(lastLength);
      continue;
    }
    if (remaining == 0) {
      WriteData({0x04});
      return answers;
    }
    send(std::min<std::uint64_t>(remaining, 1024));
  }
  return answers;
}

}  // namespace norvane::sim::test
