// Every result code: its name, and the texts of the failure page's two lines.
#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "common/failure_reason.h"
#include "common/result_code.h"

namespace {

using namespace norvane::common;

// Two different kinds of text holder: the mapping works on any.
struct Line {
  std::string text = "template";
  // Counts the calls, which tells a line that was left alone from one that was set to the same
  // text.
  int writes = 0;
  void SetText(const std::string& t) {
    text = t;
    ++writes;
  }
};
// Shares nothing with Line except a SetText taking a string, which is all the mapping may ask of a
// holder.
class Label {
 public:
  void SetText(const std::string& t) { shown_ = t; }
  const std::string& shown() const { return shown_; }

 private:
  std::string shown_ = "template";
};

// Must equal the starting text of both Line and Label; a row that expects it says that the line
// was not written.
constexpr const char* kUnchanged = "template";
constexpr const char* kNoLink = "電話機と通信できません。\r\n電話機との接続を確認してください。";
constexpr const char* kNotOurFile = "HV82TL用のダウンロードファイルではありません。";
constexpr const char* kCommError =
    "通信中にエラーが発生しました。\r\n端末との接続を確認してください。";

struct Row {
  ResultCode code;
  const char* name;
  const char* reason;
  const char* advice;
  friend std::ostream& operator<<(std::ostream& os, const Row& c) { return os << c.name; }
};

class FailureReason : public ::testing::TestWithParam<Row> {};

// Runs the mapping once on fresh holders, so text that does not come from this code's row can only
// be the starting text.
TEST_P(FailureReason, NameAndTexts) {
  const Row& row = GetParam();
  // Stops here when a code has no name, as the rows are expected to have one.
  ASSERT_NE(ResultCodeName(row.code), nullptr);
  EXPECT_STREQ(ResultCodeName(row.code), row.name);

  Line reason;
  Label advice;
  ShowFailureReason(row.code, reason, advice);
  EXPECT_EQ(reason.text, row.reason);
  EXPECT_EQ(advice.shown(), row.advice);
  // The reason may be left alone or written once, but not set to a general text first and then
  // replaced.
  EXPECT_LE(reason.writes, 1);
}

// RESULT_OK and RESULT_OUT_OF_MEMORY have names but no text of their own, so they show the general
// text with their digits. RESULT_ABORTED leaves both lines alone, and only RESULT_NEEDS_REPAIR
// writes the advice.
INSTANTIATE_TEST_SUITE_P(
    EveryCode, FailureReason,
    ::testing::Values(
        Row{RESULT_OK, "RESULT_OK", "エラーが発生した\r\n0", kUnchanged},
        Row{RESULT_PORT_OPEN_FAILED, "RESULT_PORT_OPEN_FAILED", kNoLink, kUnchanged},
        Row{RESULT_NO_LINK, "RESULT_NO_LINK", kNoLink, kUnchanged},
        Row{RESULT_LINK_RESERVED, "RESULT_LINK_RESERVED", kNoLink, kUnchanged},
        Row{RESULT_PACKAGE_INVALID, "RESULT_PACKAGE_INVALID", kNotOurFile, kUnchanged},
        Row{RESULT_IMAGE_MISSING, "RESULT_IMAGE_MISSING", "ファイルが開けません。", kUnchanged},
        Row{RESULT_FILE_NOT_SPECIFIED, "RESULT_FILE_NOT_SPECIFIED",
            "ファイルが指定されていません。", kUnchanged},
        Row{RESULT_NO_UPDATE_NEEDED, "RESULT_NO_UPDATE_NEEDED",
            "バージョンアップは必要ありません。\r\n最新バージョンです。", kUnchanged},
        Row{RESULT_WRONG_MODEL, "RESULT_WRONG_MODEL", "電話機がHV82TLではありません。", kUnchanged},
        Row{RESULT_OUT_OF_MEMORY, "RESULT_OUT_OF_MEMORY", "エラーが発生した\r\n30001", kUnchanged},
        Row{RESULT_TIMEOUT, "RESULT_TIMEOUT", kCommError, kUnchanged},
        Row{RESULT_CANCELLED, "RESULT_CANCELLED", kCommError, kUnchanged},
        Row{RESULT_ABORTED, "RESULT_ABORTED", kUnchanged, kUnchanged},
        Row{RESULT_TOO_MANY_NAKS, "RESULT_TOO_MANY_NAKS", kCommError, kUnchanged},
        Row{RESULT_REMOTE_LOCK, "RESULT_REMOTE_LOCK",
            "リモートロックされている可能性があります。\r\nバージョンアップはリモートロックを解除し"
            "てから行って下さい。",
            kUnchanged},
        Row{RESULT_SUM_MISMATCH, "RESULT_SUM_MISMATCH",
            "バージョンアップ中にエラーが発生しました。", kUnchanged},
        Row{RESULT_NOT_MODEL_FILE, "RESULT_NOT_MODEL_FILE", kNotOurFile, kUnchanged},
        Row{RESULT_COMM_ERROR, "RESULT_COMM_ERROR", kCommError, kUnchanged},
        Row{RESULT_NEEDS_REPAIR, "RESULT_NEEDS_REPAIR",
            "バージョンアップが正常に動作しない可能性があります。",
            "弊社テクニカルサービスセンター、またはお近くのサービスカウンター\r\nに修理をご依頼くだ"
            "さい。"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(FailureReasonTest, CodesWithoutARowShowTheirHexadecimalDigits) {
  // The digits are lower case, without prefix or leading zeros: 0x2000A gives "2000a". 0xFFFFFFFF
  // gives eight digits, so the code is formatted as unsigned.
  for (const auto& [code, text] :
       {std::pair<ResultCode, const char*>{0x10004, "エラーが発生した\r\n10004"},
        {0x2000A, "エラーが発生した\r\n2000a"},
        {0xFFFFFFFF, "エラーが発生した\r\nffffffff"},
        {0x1, "エラーが発生した\r\n1"}}) {
    // An unknown code has no name, so callers must be ready for a null pointer here.
    EXPECT_EQ(ResultCodeName(code), nullptr);
    Line reason, advice;
    ShowFailureReason(code, reason, advice);
    EXPECT_EQ(reason.text, text);
    // Checks the count and not the text, so even writing the starting text again would be noticed.
    EXPECT_EQ(advice.writes, 0);
  }
}

}  // namespace
