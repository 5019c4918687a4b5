// The machine prefix, DOS paths and the text-mode stream.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/dev/text_stream.h"
#include "platform/prefix/machine_prefix.h"
#include "tests/link/support.h"

namespace {

using norvane::linktest::ModeOf;
using norvane::linktest::ReadWholeFile;
using norvane::linktest::TempPrefix;
using norvane::linktest::WriteWholeFile;
using norvane::platform::MachinePrefix;
using norvane::platform::TextStream;

TEST(MachinePrefix, RootIsTheEnvironmentsElseHomeDotNorvane) {
  TempPrefix prefix;
  EXPECT_EQ(MachinePrefix::Root(), prefix.root());
  setenv("NORVANE_PREFIX", "", 1);
  setenv("HOME", "/home/someone", 1);
  // Root() is asked again after the variables changed, so its answer has to follow the environment
  // of the moment; a value remembered from the first call would still name the temporary prefix.
  EXPECT_EQ(MachinePrefix::Root(), "/home/someone/.norvane");
}

TEST(MachinePrefix, EnsureCreatesThePrefixOwnerOnly) {
  TempPrefix prefix;
  ASSERT_TRUE(MachinePrefix::Ensure());
  for (const std::string& dir :
       {prefix.root(), prefix.root() + "/dosdevices", prefix.root() + "/drive_c"}) {
    EXPECT_EQ(ModeOf(dir), 0700u) << dir;
  }
  EXPECT_TRUE(MachinePrefix::Ensure()) << "an existing prefix is fine";
}

struct DosPathCase {
  const char* dos;
  const char* relative;  // below the prefix; nullptr: no file
  // GoogleTest finds this by argument-dependent lookup, so a failing row is named by its DOS path
  // instead of a dump of its bytes.
  friend void PrintTo(const DosPathCase& c, std::ostream* os) { *os << c.dos; }
};

class DosPaths : public ::testing::TestWithParam<DosPathCase> {};

TEST_P(DosPaths, MapBelowDriveC) {
  TempPrefix prefix;
  const auto path = MachinePrefix::DosPath(GetParam().dos);
  if (GetParam().relative == nullptr) {
    // The message dereferences path, which is sound because it is evaluated only when the
    // expectation fails, that is when path holds a value.
    EXPECT_FALSE(path.has_value()) << *path;
  } else {
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(*path, prefix.root() + "/" + GetParam().relative);
  }
}

// A path maps only if it starts with drive C in either case, then a slash of either kind, then
// names that are not empty. Other drives, paths relative to a folder or drive, doubled or trailing
// separators and dot names give no file. Dots are refused, not resolved: c:\a\..\..\x would
// otherwise climb out of drive_c.
INSTANTIATE_TEST_SUITE_P(
    Table, DosPaths,
    ::testing::Values(DosPathCase{"c:\\HV82TL.log", "drive_c/HV82TL.log"},
                      DosPathCase{"C:\\logs\\a.txt", "drive_c/logs/a.txt"},
                      DosPathCase{"c:/logs/a.txt", "drive_c/logs/a.txt"},
                      DosPathCase{"d:\\HV82TL.log", nullptr}, DosPathCase{"HV82TL.log", nullptr},
                      DosPathCase{"c:HV82TL.log", nullptr}, DosPathCase{"c:\\", nullptr},
                      DosPathCase{"c:\\..\\system.reg", nullptr},
                      DosPathCase{"c:\\a\\..\\..\\x", nullptr}, DosPathCase{"c:\\.\\x", nullptr},
                      DosPathCase{"c:\\a\\\\b", nullptr}, DosPathCase{"c:\\logs\\", nullptr}));

TEST(TextStream, StoresEachLineFeedAsCrLf) {
  TempPrefix prefix;
  auto stream = TextStream::Create("c:\\t.log");
  ASSERT_NE(stream, nullptr);
  EXPECT_TRUE(stream->Write("head\n"));
  // A line that already ends in CR LF still gets a CR before its LF, so these bytes end up as 0aff
  // CR CR LF.
  EXPECT_TRUE(stream->Write("0aff\r\n"));
  EXPECT_TRUE(stream->Write("\n\nend"));
  EXPECT_TRUE(stream->Flush());
  EXPECT_EQ(ReadWholeFile(prefix.DriveC("t.log")), "head\r\n0aff\r\r\n\r\n\r\nend");
}

TEST(TextStream, ReplacesAnEarlierFileWithOneOfItsOwn) {
  TempPrefix prefix;
  prefix.Make();
  // The old file is 0644, so the 0600 found below shows that the mode was not inherited from it.
  ASSERT_TRUE(WriteWholeFile(prefix.DriveC("t.log"), "old contents", 0644));
  // A symbolic link planted at the name is replaced, its target left alone.
  const std::string target = prefix.base() + "/elsewhere";
  ASSERT_TRUE(WriteWholeFile(target, "precious"));
  ASSERT_EQ(symlink(target.c_str(), prefix.DriveC("l.log").c_str()), 0);

  for (const char* name : {"t.log", "l.log"}) {
    auto stream = TextStream::Create((std::string("c:\\") + name).c_str());
    ASSERT_NE(stream, nullptr) << name;
    stream->Write("new");
    stream->Flush();
    EXPECT_EQ(ReadWholeFile(prefix.DriveC(name)), "new") << name;
    EXPECT_EQ(ModeOf(prefix.DriveC(name)), 0600u) << name;
  }
  // Reading l.log alone would look the same had the text gone through the link; only the unchanged
  // target tells the two apart.
  EXPECT_EQ(ReadWholeFile(target), "precious");
}

TEST(TextStream, CreatesThePrefixWhenMissing) {
  TempPrefix prefix;
  // Nothing has called Make() or Ensure() here, so Create has to set up the prefix folders itself.
  EXPECT_NE(TextStream::Create("c:\\t.log"), nullptr);
  EXPECT_EQ(ModeOf(prefix.root()), 0700u);
}

TEST(TextStream, FailsWhereNoFileCanBeMade) {
  TempPrefix prefix;
  // Only the prefix is created on demand: a missing folder below drive_c makes Create fail.
  EXPECT_EQ(TextStream::Create("c:\\missing\\t.log"), nullptr);
  EXPECT_EQ(TextStream::Create("e:\\t.log"), nullptr);
  EXPECT_EQ(TextStream::Create(nullptr), nullptr);
}

TEST(TextStream, StaysFailedOnceAWriteFailed) {
  TempPrefix prefix;
  auto stream = TextStream::Create("c:\\t.log");
  ASSERT_NE(stream, nullptr);
  {
    norvane::linktest::FileSizeLimit limit(64);
    const std::string line(100, 'x');
    // The result is not checked here, as a buffered write may report the failure only at the
    // flush. 100 bytes cannot fit under a limit of 64, so Flush has to report it at the latest.
    stream->Write(line.c_str());
    EXPECT_FALSE(stream->Flush());
  }
  // The limit's scope has ended, so this failure comes from the error the stream remembers, not
  // from a new one.
  EXPECT_FALSE(stream->Write("more"));
  EXPECT_FALSE(stream->Flush());
}

}  // namespace
