// The support log: one file per run in the prefix's logs folder, the newest 20
// kept, with the header, the procedures' result codes and the run's end.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/diag/support_log.h"
#include "tests/platform/fake_usb_tree.h"
#include "tests/support/read_file.h"

namespace norvane::platform::test {
namespace {

TEST(SupportLog, RecordsTheRunAndKeepsTheNewestTwenty) {
  FakeUsbTree dir;  // a scratch folder
  const std::string prefix = dir.root() + "/prefix";
  ::setenv("NORVANE_PREFIX", prefix.c_str(), 1);
  std::filesystem::create_directories(prefix + "/logs");
  for (int i = 0; i < 25; ++i) {
    std::ofstream(prefix + "/logs/norvane-20000101-0000" + (i < 10 ? "0" : "") + std::to_string(i) +
                  ".log");
  }
  ResetSupportLog();
  SetSupportLogHeader({"norvane 1.0.0", "package: HV82TL Version 2"});
  NoteInSupportLog("dropped: the run has not reached the handset");
  EXPECT_EQ(FinishSupportLog("cancelled", ""), "") << "no log before the version check";

  StartSupportLog();
  StartSupportLog();  // once per run
  NoteInSupportLog("version answer: HV82TL\r\n>>>");
  NotePhaseInSupportLog("SendResetHeader", 0x40001);
  const std::string path = FinishSupportLog("the failure page (exit 1)", "COM5: Permission denied");
  ::unsetenv("NORVANE_PREFIX");

  ASSERT_EQ(path.rfind(prefix + "/logs/norvane-", 0), 0u) << path;
  const std::string text = testsupport::ReadFile(path);
  EXPECT_NE(text.find("norvane 1.0.0"), std::string::npos) << text;
  EXPECT_EQ(text.find("dropped"), std::string::npos) << text;
  EXPECT_NE(text.find("version answer: HV82TL\\x0D\\x0A>>>"), std::string::npos) << text;
  EXPECT_NE(text.find("SendResetHeader: result 0x40001"), std::string::npos) << text;
  EXPECT_NE(text.find("cause: COM5: Permission denied"), std::string::npos) << text;
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  int kept = 0;
  bool oldestGone = true;
  for (const auto& e : std::filesystem::directory_iterator(prefix + "/logs")) {
    ++kept;
    if (e.path().filename() == "norvane-20000101-000000.log") oldestGone = false;
  }
  EXPECT_EQ(kept, kSupportLogsKept);
  EXPECT_TRUE(oldestGone);
}

}  // namespace
}  // namespace norvane::platform::test
