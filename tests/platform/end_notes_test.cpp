// Notes kept for the end of the run, and the trace log's failure as one of
// them: the user who asked for the log learns where it should have been and
// why it is not there.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "link/comm_log.h"
#include "platform/notes/end_notes.h"
#include "platform/prefix/machine_prefix.h"
#include "tests/link/support.h"

namespace {

using namespace norvane;
using namespace norvane::platform;
using norvane::linktest::TempPrefix;
using norvane::linktest::WriteWholeFile;

TEST(EndNotes, EachNoteOnceInOrderThenForgotten) {
  ClearEndNotes();
  AddEndNote("first");
  AddEndNote("second");
  AddEndNote("first");
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  PrintEndNotes(out, "norvane");
  std::fclose(out);
  EXPECT_EQ(std::string(text, size), "norvane: first\nnorvane: second\n");
  std::free(text);
  EXPECT_TRUE(EndNotes().empty());
}

TEST(EndNotes, ATraceLogThatCannotBeWrittenIsNotedWithItsPathAndReason) {
  struct Case {
    const char* name;
    std::function<void(const TempPrefix&)> spoil;
    const char* reason;  // strerror's text
    bool needsPermissions;
  } cases[] = {
      {"a file where drive_c should be",
       [](const TempPrefix& p) {
         rmdir((p.root() + "/drive_c").c_str());
         WriteWholeFile(p.root() + "/drive_c", "");
       },
       "Not a directory", false},
      {"a folder named like the log",
       [](const TempPrefix& p) { mkdir(p.DriveC("HV82TL.log").c_str(), 0700); }, "Is a directory",
       false},
      {"a read-only drive_c",
       [](const TempPrefix& p) { chmod((p.root() + "/drive_c").c_str(), 0500); },
       "Permission denied", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsPermissions && geteuid() == 0) continue;  // root writes anyway
    TempPrefix prefix;
    prefix.Make();
    c.spoil(prefix);
    ClearEndNotes();
    link::CommLog log;
    log.OpenRecord();
    const std::uint8_t bytes[] = {1, 2, 3};
    log.SendRecord(bytes, sizeof bytes);  // the logging is off by now: nothing more happens
    log.CloseRecord();
    const auto notes = EndNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("the trace log " + prefix.DriveC("HV82TL.log")), std::string::npos)
        << notes[0];
    EXPECT_NE(notes[0].find(c.reason), std::string::npos) << notes[0];
    EXPECT_NE(notes[0].find("went on"), std::string::npos) << notes[0];
    chmod((prefix.root() + "/drive_c").c_str(), 0700);
  }
  ClearEndNotes();
}

}  // namespace
