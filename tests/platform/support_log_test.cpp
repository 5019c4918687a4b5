// The support log: one file per run in the prefix's logs folder, the newest 20
// kept, with the header, the procedures' result codes and the run's end.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

// A port search that meets the same refusal on each of its hundred passes
// writes it once, with its count; the last line tells how the run ended.
TEST(SupportLog, WritesARepeatedRecordOnceWithItsCountAndEndsWithTheOutcome) {
  FakeUsbTree dir;
  const std::string prefix = dir.root() + "/prefix";
  std::filesystem::create_directories(prefix);  // the wizard makes it before the log starts
  ::setenv("NORVANE_PREFIX", prefix.c_str(), 1);
  ResetSupportLog();
  SetSupportLogHeader({});
  StartSupportLog();
  for (int i = 0; i < 121; ++i) NoteInSupportLog("COM5: refused");
  NoteInSupportLog("COM6 opened");
  NoteInSupportLog("COM5: refused");
  const std::string path = FinishSupportLog("no update needed (exit 4)", "");
  ::unsetenv("NORVANE_PREFIX");

  const std::string text = testsupport::ReadFile(path);
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line.substr(line.find("] ") + 2));
  const std::vector<std::string> expected = {
      "COM5: refused", "(the record above came 121 times in a row)", "COM6 opened", "COM5: refused",
      "end: no update needed (exit 4)"};
  EXPECT_EQ(lines, expected) << text;
}

// A logs folder that is a link, here to a folder of someone else's logs: the
// log is not written there and nothing there is pruned. In a folder of the
// prefix's own, only what the program writes goes.
TEST(SupportLog, FollowsNoLinkAndPrunesOnlyItsOwnLogs) {
  FakeUsbTree dir;  // a scratch folder
  const std::string prefix = dir.root() + "/prefix";
  const std::string elsewhere = dir.root() + "/elsewhere";
  std::filesystem::create_directories(prefix);
  std::filesystem::create_directories(elsewhere);
  for (int i = 0; i < 25; ++i) {
    std::ofstream(elsewhere + "/norvane-20000101-0000" + (i < 10 ? "0" : "") + std::to_string(i) +
                  ".log");
  }
  std::filesystem::create_directory_symlink(elsewhere, prefix + "/logs");
  ::setenv("NORVANE_PREFIX", prefix.c_str(), 1);
  ResetSupportLog();
  SetSupportLogHeader({"norvane 1.0.0"});
  StartSupportLog();
  EXPECT_EQ(FinishSupportLog("cancelled", ""), "") << "no log through a link";
  int there = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(elsewhere)) ++there;
  EXPECT_EQ(there, 25) << "nothing written or deleted in the folder the link leads to";

  // In a real folder: files that only look like logs stay.
  std::filesystem::remove(prefix + "/logs");
  std::filesystem::create_directories(prefix + "/logs");
  const std::vector<std::string> notOurs = {"norvane-notes.log", "norvane-2000-01-01.log",
                                            "norvane-20000101-000000.log.bak"};
  for (const std::string& name : notOurs) std::ofstream(prefix + "/logs/" + name);
  std::filesystem::create_symlink(elsewhere + "/norvane-20000101-000000.log",
                                  prefix + "/logs/norvane-19990101-000000.log");
  for (int i = 0; i < 25; ++i) {
    std::ofstream(prefix + "/logs/norvane-20000101-0000" + (i < 10 ? "0" : "") + std::to_string(i) +
                  ".log");
  }
  ResetSupportLog();
  StartSupportLog();
  EXPECT_NE(FinishSupportLog("cancelled", ""), "");
  ::unsetenv("NORVANE_PREFIX");
  for (const std::string& name : notOurs) {
    EXPECT_TRUE(std::filesystem::exists(prefix + "/logs/" + name)) << name;
  }
  EXPECT_TRUE(std::filesystem::is_symlink(prefix + "/logs/norvane-19990101-000000.log"))
      << "a link named like a log is not a log of ours";
  EXPECT_TRUE(std::filesystem::exists(elsewhere + "/norvane-20000101-000000.log"));
}

// A header whose lines cost something to make is made once, when the log
// starts, and not at all for a run that never reaches the handset.
TEST(SupportLog, MakesADeferredHeaderOnlyWhenTheLogStarts) {
  FakeUsbTree dir;
  const std::string prefix = dir.root() + "/prefix";
  std::filesystem::create_directories(prefix);
  ::setenv("NORVANE_PREFIX", prefix.c_str(), 1);
  int made = 0;
  const auto maker = [&made] {
    ++made;
    return std::vector<std::string>{"norvane 1.0.0", "package: made late"};
  };
  ResetSupportLog();
  SetSupportLogHeaderMaker(maker);
  EXPECT_EQ(FinishSupportLog("cancelled", ""), "");
  EXPECT_EQ(made, 0) << "a run that never reached the handset needs no header";

  ResetSupportLog();
  SetSupportLogHeaderMaker(maker);
  EXPECT_EQ(made, 0);
  StartSupportLog();
  StartSupportLog();
  const std::string path = FinishSupportLog("cancelled (exit 2)", "");
  ::unsetenv("NORVANE_PREFIX");
  EXPECT_EQ(made, 1);
  const std::string text = testsupport::ReadFile(path);
  EXPECT_NE(text.find("package: made late"), std::string::npos) << text;
}

}  // namespace
}  // namespace norvane::platform::test
