// DownLoadCommand against arbitrary loader bytes (see protocol_harness.h for
// the script). A leading byte chooses the header and what is awaited.
//
// Properties: the run ends with 0 or RESULT_TIMEOUT in bounded virtual time;
// the host writes at most one frame, block 1 holding the command header laid
// out as the loader takes it, and only after the loader's NAK; the answer is
// the loader's later bytes cleaned (NUL as a space, its control bytes left
// out), ending at the first ">>>" when the run succeeded.
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "fuzz/protocol_harness.h"
#include "protocol/download_command.h"

namespace {

using namespace norvane;
using namespace norvane::protocol;
using namespace norvane::common;

// The 128 header bytes, written here from the layout alone.
fuzz::Bytes Header(std::string_view tag, std::string_view word) {
  fuzz::Bytes h(128, ' ');
  const std::string_view id = "Personal Station HV82TL For Personal Handy Phone System.";
  std::copy(id.begin(), id.end(), h.begin());
  const std::string_view version = "Version 00.01";
  std::copy(version.begin(), version.end(), h.begin() + 64);
  std::copy(tag.begin(), tag.begin() + std::min<std::size_t>(tag.size(), 4), h.begin() + 92);
  std::copy_n("SADR\0\0\0\0EADR\0\0\0\0", 16, h.begin() + 96);
  std::copy(word.begin(), word.end(), h.begin() + 112);
  h[112 + word.size()] = 0;
  return h;
}

std::string Cleaned(const fuzz::Bytes& bytes) {
  std::string text;
  for (const std::uint8_t b : bytes) {
    if (b == 0x01 || b == 0x04 || b == 0x06 || b == 0x15 || b == 0x18) continue;
    text += b == 0 ? ' ' : static_cast<char>(b);
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static constexpr std::string_view kTags[] = {"VER", "SH", "VERSION", ""};
  const std::string_view tag = kTags[data[0] & 3];
  const bool reset = (data[0] & 4) != 0;
  const int mode = (data[0] >> 3) % 3;  // 0: no answer; 1: answer up to ">>>"; 2: answer only
  const std::string expected = ">>>";

  fuzz::ProtocolWorld world(fuzz::ParseScript(data + 1, size - 1));
  std::string answer;
  ResultCode result = 0;
  {
    DownLoadCommand command(world.window(), world.link());
    result =
        command.Execute(tag, reset, mode == 0 ? nullptr : &answer, mode == 1 ? &expected : nullptr);
  }
  const std::uint64_t end = world.Now();
  world.Dump(result);
  FUZZ_CHECK(result == RESULT_OK || result == RESULT_TIMEOUT);
  world.CheckBound(30000, 20);

  const fuzz::Bytes header = Header(tag, reset ? "RST" : "Complete");
  std::size_t writes = 0;
  bool nak = false;
  fuzz::Bytes after;  // sent by the loader after the header, up to the end
  for (const fuzz::LineEntry& e : world.peer().line()) {
    if (e.fromHost) {
      ++writes;
      FUZZ_CHECK(nak && e.bytes.size() == 1028 && e.bytes[0] == 1 && e.bytes[1] == 1 &&
                 e.bytes[2] == 0xFE);
      std::uint8_t sum = 0;
      for (std::size_t i = 0; i < 1024; ++i) {
        const std::uint8_t expected_byte = i < 128 ? header[i] : 0x1B;
        FUZZ_CHECK(e.bytes[3 + i] == expected_byte);
        sum = static_cast<std::uint8_t>(sum + expected_byte);
      }
      FUZZ_CHECK(e.bytes[1027] == sum);
      continue;
    }
    for (const std::uint8_t b : e.bytes) nak = nak || b == 0x15;
    if (writes == 1 && e.time <= end) after.insert(after.end(), e.bytes.begin(), e.bytes.end());
  }
  FUZZ_CHECK(writes <= 1);
  if (mode == 0) {
    FUZZ_CHECK((result == RESULT_OK) == (writes == 1));
    return 0;
  }
  FUZZ_CHECK(Cleaned(after).compare(0, answer.size(), answer) == 0);
  if (result == RESULT_OK) {
    FUZZ_CHECK(mode == 1 && writes == 1 && answer.ends_with(expected));
    FUZZ_CHECK(answer.find(expected) == answer.size() - expected.size());
  } else if (mode == 1) {
    FUZZ_CHECK(answer.find(expected) == std::string::npos);
  }
  return 0;
}
