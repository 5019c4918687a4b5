// TestCommand against arbitrary handset bytes (see protocol_harness.h for the
// script). Two leading bytes choose the command and what is awaited.
//
// Properties: the run ends with 0 or RESULT_TIMEOUT, in bounded virtual time;
// the command goes out once, byte for byte; the answer is exactly what came
// after the command, up to the first appearance of the expected text when
// the run succeeded, and without that text when it timed out.
#include <string>

#include "fuzz/fuzz_check.h"
#include "fuzz/protocol_harness.h"
#include "protocol/handset_commands.h"
#include "protocol/test_command.h"

namespace {

using namespace norvane;
using namespace norvane::protocol;
using namespace norvane::common;

std::string Command(std::uint8_t c) {
  switch (c % 5) {
    case 0:
      return AccessCommand();
    case 1:
      return kRebootLoaderCommand;
    case 2:
      return kSumCommand;
    case 3:
      return ShipmentCommand();
    default:
      return kDownloadFinalizeCommand;
  }
}

std::string Expected(std::uint8_t c) {
  switch (c % 4) {
    case 0:
      return kPromptAnswer;
    case 1:
      return kShipmentAnswer;
    case 2:
      return SumAnswerEnd();
    default:
      return "x";
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string command = Command(data[0]);
  const int mode = data[1] % 3;  // 0: no answer; 1: answer and expected; 2: answer only
  const std::string expected = Expected(data[1] / 3);

  fuzz::ProtocolWorld world(fuzz::ParseScript(data + 2, size - 2));
  std::string answer;
  ResultCode result = 0;
  {
    TestCommand exchange(world.window(), world.link());
    result =
        exchange.Execute(command, mode == 0 ? nullptr : &answer, mode == 1 ? &expected : nullptr);
  }
  const std::uint64_t end = world.Now();
  world.Dump(result);
  FUZZ_CHECK(result == RESULT_OK || result == RESULT_TIMEOUT);
  world.CheckBound(30000, 20);

  // One write, the command; what the handset sent after it, by time.
  std::size_t writes = 0;
  bool hungUp = false;
  std::string before, upTo;  // sent after the command: before the end, and up to it
  for (const fuzz::LineEntry& e : world.peer().line()) {
    hungUp = hungUp || e.hangup;
    if (e.fromHost) {
      ++writes;
      FUZZ_CHECK(std::string(e.bytes.begin(), e.bytes.end()) == command);
      continue;
    }
    if (writes == 0) continue;
    if (e.time < end) before.append(e.bytes.begin(), e.bytes.end());
    if (e.time <= end) upTo.append(e.bytes.begin(), e.bytes.end());
  }
  FUZZ_CHECK(writes == 1);
  if (mode == 0) {
    FUZZ_CHECK(result == RESULT_OK && answer.empty());
    return 0;
  }
  FUZZ_CHECK(upTo.compare(0, answer.size(), answer) == 0);
  if (result == RESULT_OK) {
    FUZZ_CHECK(mode == 1 && answer.ends_with(expected));
    FUZZ_CHECK(answer.find(expected) == answer.size() - expected.size());
  } else {
    FUZZ_CHECK(mode == 2 || answer.find(expected) == std::string::npos);
    // All that came in time was taken, unless a hang-up cut it off first.
    FUZZ_CHECK(hungUp || answer.size() >= before.size());
  }
  return 0;
}
