// The system's narrow literals are Shift_JIS (code page 932).
#include <gtest/gtest.h>

#include <string>

#include "common/messages.h"

namespace {

// Eleven characters of two bytes each make 22 bytes. Compiling with another execution character
// set changes the literal and fails the comparison.
TEST(Charset, JapaneseLiteralIsShiftJis) {
  // バージョンアップツール
  const std::string expected =
      "\x83\x6F\x81\x5B\x83\x57\x83\x87\x83\x93\x83\x41\x83\x62\x83\x76\x83\x63\x81\x5B\x83\x8B";
  EXPECT_EQ(std::string("バージョンアップツール"), expected);
}

TEST(Charset, PhaseTextsAreShiftJisAndProtocolLiteralsAscii) {
  EXPECT_EQ(std::string(norvane::common::PhaseText(norvane::common::PHASE_PORT_SEARCH)),
            std::string("Port\x8C\x9F\x8D\xF5\x92\x86"));  // Port検索中
  EXPECT_EQ(std::string(norvane::common::PhaseText(norvane::common::PHASE_DOWNLOAD_END)), "");
  // ASCII characters keep their single-byte values in this code page, so the line ends with the
  // bytes 0x0D 0x0A.
  EXPECT_EQ(std::string("reboot loader\r\n"),
            std::string("\x72\x65\x62\x6f\x6f\x74\x20\x6c\x6f\x61\x64\x65\x72\x0d\x0a"));
}

}  // namespace
