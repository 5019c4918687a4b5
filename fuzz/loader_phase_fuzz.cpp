// PreLoader (target pre_loader) or FFSWrite (target ffs_write, built with
// NORVANE_FUZZ_FFS) against arbitrary loader bytes (see protocol_harness.h for
// the script).
//
// Properties: the run ends with 0 or RESULT_TIMEOUT in bounded virtual time
// and sends nothing; the page gets the highest progress so far for every
// progress byte taken (PreLoader below 100, FFSWrite up to 100); PreLoader
// ends with 0 exactly when a byte of 100 or more came, FFSWrite when two NAKs
// came after it.
#include <algorithm>
#include <vector>

#include "common/messages.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/protocol_harness.h"
#include "protocol/ffs_write.h"
#include "protocol/pre_loader.h"

namespace {

using namespace norvane;
using namespace norvane::protocol;
using namespace norvane::common;

struct Expected {
  std::vector<std::uint32_t> progress;
  bool done = false;
};

Expected Replay(const fuzz::Bytes& bytes, bool ffs) {
  Expected e;
  std::uint32_t max = 0;
  int naks = 0;
  for (const std::uint8_t b : bytes) {
    if (max >= 100) {
      if (!ffs) break;
      if (b == 0x15 && ++naks == 2) {
        e.done = true;
        break;
      }
      continue;
    }
    max = std::max<std::uint32_t>(max, b);
    if (max < 100 || (ffs && max == 100)) e.progress.push_back(max);
    if (max >= 100 && !ffs) e.done = true;
  }
  return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
#ifdef NORVANE_FUZZ_FFS
  constexpr bool ffs = true;
#else
  constexpr bool ffs = false;
#endif
  fuzz::ProtocolWorld world(fuzz::ParseScript(data, size));
  world.procedure().progressMessage = common::WMU_PROGRESS;
  ResultCode result = 0;
  if (ffs) {
    FFSWrite phase(world.window(), world.link());
    result = phase.Execute();
  } else {
    PreLoader phase(world.window(), world.link());
    result = phase.Execute();
  }
  const std::uint64_t end = world.Now();
  world.Dump(result);
  FUZZ_CHECK(result == RESULT_OK || result == RESULT_TIMEOUT);
  world.CheckBound(60000, 0);

  // Bytes sent at the very moment the run ended may or may not have been
  // taken; the outcome must match one of the two readings.
  fuzz::Bytes before, upTo;
  bool hungUp = false;
  for (const fuzz::LineEntry& e : world.peer().line()) {
    FUZZ_CHECK(!e.fromHost);
    hungUp = hungUp || e.hangup;
    if (e.time < end) before.insert(before.end(), e.bytes.begin(), e.bytes.end());
    if (e.time <= end) upTo.insert(upTo.end(), e.bytes.begin(), e.bytes.end());
  }
  const Expected a = Replay(before, ffs), b = Replay(upTo, ffs);
  const std::vector<std::uint32_t>& got = world.procedure().progress;
  if (hungUp) {
    // A hang-up may cut off bytes that were on their way: what was taken is
    // then a beginning of what was sent.
    FUZZ_CHECK(got.size() <= b.progress.size() &&
               std::equal(got.begin(), got.end(), b.progress.begin()));
    if (result == RESULT_OK) FUZZ_CHECK(b.done);
    return 0;
  }
  FUZZ_CHECK(got == a.progress || got == b.progress);
  FUZZ_CHECK((result == RESULT_OK) == (got == b.progress ? b.done : a.done) || a.done != b.done);
  return 0;
}
