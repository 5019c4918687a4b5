// Loading the package: validity, images, version text, progress reports and
// the message pump, and bad packages of every kind, none read beyond its
// buffer.
#include <gtest/gtest.h>

#include <zlib.h>
#include <ostream>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/messages.h"
#include "installed_package.h"
#include "package/download_file.h"
#include "package/package_scrambler.h"
#include "package/version_info.h"
#include "platform/clock/virtual_clock.h"
#include "platform/res/byte_order.h"
#include "platform/win/win.h"
#include "tests/support/slow_timer_window.h"
#include "tools/package_builder.h"

namespace {

using namespace norvane::package;
using namespace norvane::platform;
using norvane::test::InstalledPackage;
using norvane::tools::Bytes;
using norvane::tools::ImageLayout;

// The tests run DownLoadFile against packages built in memory and check what it accepts, what it
// hands out and how it paces itself. Each test installs its bytes as the program's resource, then
// constructs a DownLoadFile, whose constructor does the whole check before the queries are made.
// Seal and Container make sound or deliberately wrong containers by hand, while the package
// builder makes realistic ones. ProgressWindow receives the reports during construction and stamps
// them with the fixture's virtual clock, so timings are exact. The installed resource has to be in
// place before the DownLoadFile is constructed.
constexpr UINT WM_PING = WM_USER + 77;

// Records the progress reports with their virtual time, and proves the pump:
// each report posts a ping that must be dispatched before the next report.
class ProgressWindow : public WindowProcedure {
 public:
  ProgressWindow() : hwnd(CreateWindowHandle(this)) {}
  ~ProgressWindow() override { DestroyWindow(hwnd); }
  LRESULT HandleMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == norvane::common::WMU_CHECK_PROGRESS) {
      percents.push_back(static_cast<int>(wParam));
      // Read through TheClock(), which the fixture has replaced by its virtual clock.
      times.push_back(TheClock().Now());
      if (lParam != 0) ++nonZeroLParams;
      // The ping carries the number of reports so far, which ties it to the report that posted it.
      PostMessage(hwnd, WM_PING, percents.size(), 0);
    } else if (message == WM_PING) {
      // A ping that is dispatched late no longer matches: ping 3 arriving after report 4 finds a
      // size of 4 and is not counted.
      if (static_cast<std::size_t>(wParam) == percents.size()) ++pingsInTime;
    }
    return 0;
  }

  // Initialised first, so the vectors below do not exist yet while the window is being created;
  // HandleMessage touches them only for the progress message and the ping.
  HWND hwnd;
  std::vector<int> percents;
  std::vector<std::uint64_t> times;
  int nonZeroLParams = 0;
  int pingsInTime = 0;
};

// Member order matters: the clock is made and installed before the window, and the window is
// destroyed before the clock is taken out again.
class DownLoadFileTest : public ::testing::Test {
 protected:
  std::shared_ptr<VirtualClock> clock_ = std::make_shared<VirtualClock>();
  ScopedClock installedClock_{clock_};
  ProgressWindow window_;
};

// The builder signals failure by an empty image; the expectation then shows its error text in the
// calling test.
Bytes MakeImage(std::uint32_t size, const char* tag, std::uint32_t address,
                const std::string& text = "") {
  std::string error;
  Bytes image = norvane::tools::MakeImage(ImageLayout{size, tag, address, text, size}, &error);
  EXPECT_FALSE(image.empty()) << error;
  return image;
}

// A plain container sealed as the program expects it: zlib's CRC-32 over all
// but the last four bytes into the trailer, then scrambled.
Bytes Seal(Bytes plain) {
  // The sum covers the plain bytes, so it must be taken before scrambling. The container needs at
  // least four bytes, or the subtraction would wrap around.
  const uLong crc = crc32(0, plain.data(), static_cast<uInt>(plain.size() - 4));
  norvane::platform::WriteLe32(plain.data() + plain.size() - 4, static_cast<std::uint32_t>(crc));
  // One pass over everything, trailer included, so the key sequence runs on into the last four
  // bytes.
  PackageScrambler().Scramble(plain.data(), plain.size());
  return plain;
}

// Writes the two lengths as given, without checking them against size, so that a test can make
// them lie. The rest, including the remaining header bytes, is the filler 0x11, and size must be
// at least 8.
Bytes Container(std::uint32_t length1, std::uint32_t length2, std::size_t size) {
  Bytes plain(size, 0x11);
  norvane::platform::WriteLe32(plain.data(), length1);
  norvane::platform::WriteLe32(plain.data() + 4, length2);
  return plain;
}

// Built once and shared by reference; a test that wants to alter the image takes a copy. Its 3000
// bytes are not a padded length, so loading it also exercises the padding.
const Bytes& SmallFirst() {
  static const Bytes image = MakeImage(3000, "ARM1", 0);
  return image;
}
const Bytes& SmallSecond() {
  static const Bytes image = MakeImage(5000, "SHNF", 0x02000000);
  return image;
}
Bytes SmallPackage() {
  return norvane::tools::BuildPackage(SmallFirst(), SmallSecond());
}

TEST_F(DownLoadFileTest, ValidPackageGivesBothImages) {
  // Declared before the file, hence destroyed after it: the resource stays installed for the
  // file's whole life.
  InstalledPackage installed(SmallPackage());
  DownLoadFile file(window_.hwnd, PACKAGE_RESOURCE_ID);
  ASSERT_TRUE(file.IsValid());

  const auto first = file.CreateFirstImage();
  const auto second = file.CreateSecondImage();
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(first->IsArmKind());
  EXPECT_EQ(first->GetAddressBase(), 0u);
  // 128 bytes plus three blocks of 1024 is the first padded length that holds 3000.
  EXPECT_EQ(first->GetLength(), 3200u);  // padded
  // The comparison starts after the 112-byte header, because padding adds to the size word there.
  EXPECT_EQ(std::memcmp(first->GetData() + 112, SmallFirst().data() + 112, 3000 - 112), 0);
  EXPECT_TRUE(second->IsOtherKind());
  EXPECT_FALSE(second->IsOtherKindNotShnf());
  EXPECT_EQ(second->GetAddressBase(), 0x02000000u);
  EXPECT_EQ(std::memcmp(second->GetData() + 112, SmallSecond().data() + 112, 5000 - 112), 0);
  // Independent copies: a second request gives another record.
  EXPECT_NE(file.CreateFirstImage()->GetData(), first->GetData());
}

TEST_F(DownLoadFileTest, VersionTextHasItsNulsTurnedIntoSpaces) {
  const std::string text = "HV82TL Version 2 Revision 15 Release 3 $Change: 4711 $";
  // The image ends exactly where the version text ends, the smallest size that still holds all of
  // it.
  const Bytes second = MakeImage(kVersionTextOffset + kVersionTextLength, "SHNF", 0x02000000, text);
  InstalledPackage installed(norvane::tools::BuildPackage(SmallFirst(), second));
  DownLoadFile file(window_.hwnd, PACKAGE_RESOURCE_ID);
  ASSERT_TRUE(file.IsValid());
  const char* version = file.GetVersionText();
  // The string stops at the first NUL, so equality proves both that 128 characters are filled and
  // that a terminator follows them.
  EXPECT_EQ(std::string(version), text + std::string(128 - text.size(), ' '));
  EXPECT_EQ(file.GetVersionText(), version) << "made once";

  VersionInfo info(version);
  std::string shown;
  info.GetDisplayText(shown);
  EXPECT_EQ(shown, "2-15");
  EXPECT_EQ(info.GetModel(), MODEL_MARK);
}

TEST_F(DownLoadFileTest, NoVersionTextWithoutARoomySecondImage) {
  struct Case {
    const char* name;
    Bytes second;
  };
  // One byte short of the text: no read beyond the image.
  const Bytes shortImage =
      MakeImage(kVersionTextOffset + kVersionTextLength - 1, "SHNF", 0x02000000);
  for (const Case& c : {Case{"no second image", {}}, Case{"second image too short", shortImage}}) {
    InstalledPackage installed(norvane::tools::BuildPackage(SmallFirst(), c.second));
    DownLoadFile file(window_.hwnd, PACKAGE_RESOURCE_ID);
    ASSERT_TRUE(file.IsValid()) << c.name;
    // A second image that is too short for the text is still handed out; only an empty one gives a
    // null pointer.
    EXPECT_EQ(file.CreateSecondImage() == nullptr, c.second.empty()) << c.name;
    const char* version = file.GetVersionText();
    // Compares all 128 characters and the terminator, where a string comparison would stop at the
    // first NUL.
    EXPECT_EQ(std::memcmp(version, std::string(129, '\0').data(), 129), 0) << c.name;
  }
}

TEST_F(DownLoadFileTest, ImagesWithoutIdentificationOrWithLowerCaseTags) {
  Bytes unnamed = SmallFirst();
  // Damages one byte of the identification before the package is built, so the checksum covers the
  // altered image and still matches.
  unnamed[0] = 'p';
  const Bytes lower = MakeImage(2000, "shnf", 0x02000000);
  InstalledPackage installed(norvane::tools::BuildPackage(unnamed, lower));
  DownLoadFile file(window_.hwnd, PACKAGE_RESOURCE_ID);
  ASSERT_TRUE(file.IsValid()) << "the package itself is sound";
  EXPECT_EQ(file.CreateFirstImage()->GetKind(), IMAGE_KIND_UNKNOWN);
  EXPECT_TRUE(file.CreateSecondImage()->IsOtherKindNotShnf());
}

TEST_F(DownLoadFileTest, BytesBetweenTheImagesAndTheTrailerAreIgnored) {
  // 110 bytes: a header of 16, a first image of 10, 80 loose bytes and the trailer of 4. The loose
  // bytes still count in the checksum.
  InstalledPackage installed(Seal(Container(10, 0, 16 + 10 + 80 + 4)));
  DownLoadFile file(window_.hwnd, PACKAGE_RESOURCE_ID);
  ASSERT_TRUE(file.IsValid());
  EXPECT_EQ(file.CreateFirstImage()->GetLength(), 10u);
}

// The smallest package: 100 bytes, a step of one byte.
TEST_F(DownLoadFileTest, HundredBytesIsEnough) {
  // 16 + 80 + 4 = 100, so the image fills all the room between header and trailer.
  InstalledPackage installed(Seal(Container(80, 0, 100)));
  DownLoadFile file(window_.hwnd, PACKAGE_RESOURCE_ID);
  EXPECT_TRUE(file.IsValid());
  // The four trailer bytes get no report of their own.
  ASSERT_EQ(window_.percents.size(), 96u);  // bytes 0 to 95
  for (int i = 0; i < 96; ++i) ASSERT_EQ(window_.percents[i], i);
}

struct BadCase {
  const char* name;
  // A function, so that the bytes are built when the case runs and not when the cases are
  // registered.
  std::function<Bytes()> make;
  // Type and id default to those the program asks for; only the two cases of a missing resource
  // change one of them.
  const char* type = "BIN";
  std::uint16_t id = PACKAGE_RESOURCE_ID;
  friend std::ostream& operator<<(std::ostream& os, const BadCase& c) { return os << c.name; }
};

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class BadPackage : public DownLoadFileTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadPackage, IsInvalidAndYieldsNothing) {
  InstalledPackage installed(GetParam().make(), GetParam().type, GetParam().id);
  DownLoadFile file(window_.hwnd, PACKAGE_RESOURCE_ID);
  EXPECT_FALSE(file.IsValid());
  EXPECT_EQ(file.CreateFirstImage(), nullptr);
  EXPECT_EQ(file.CreateSecondImage(), nullptr);
  // An invalid package gives an empty string, not a null pointer, so callers can use the text
  // unconditionally.
  EXPECT_STREQ(file.GetVersionText(), "");
}

// Descrambling rotates a byte and XORs it with a key that does not depend on the data, so one
// flipped scrambled bit flips exactly one plain bit, which a CRC-32 always detects. The argument
// is a copy, and at must lie within it.
Bytes Flip(Bytes bytes, std::size_t at) {
  bytes[at] ^= 0x01;
  return bytes;
}

// The sealed cases carry a matching checksum, so only lengths or size can reject them. With 200
// bytes the trailer starts at 196: 16 + 100 + 81 = 197 is one too many. 0xFFFFFFF0 + 0x20 wraps to
// 0x10 in 32 bits and would seem to fit, so the sum must not be taken in 32 bits. In the 99-byte
// case the lengths fit, which leaves the size alone to blame.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadPackage,
    ::testing::Values(
        BadCase{"CorruptedTrailer",
                [] {
                  Bytes p = SmallPackage();
                  return Flip(p, p.size() - 1);
                }},
        BadCase{"CorruptedImageByte", [] { return Flip(SmallPackage(), 2000); }},
        BadCase{"CorruptedLengthWord", [] { return Flip(SmallPackage(), 1); }},
        BadCase{"TrailerWithAFreshKeyStream",
                [] {
                  Bytes plain = norvane::tools::BuildContainer(SmallFirst(), SmallSecond());
                  Bytes scrambled = plain;
                  PackageScrambler().Scramble(scrambled.data(), scrambled.size() - 4);
                  // A second scrambler starts again from the seed, whereas the check expects the
                  // key to continue from the bytes before.
                  PackageScrambler().Scramble(scrambled.data() + scrambled.size() - 4, 4);
                  return scrambled;
                }},
        BadCase{"ZeroFirstLength", [] { return Seal(Container(0, 10, 200)); }},
        BadCase{"LengthsBeyondTheTrailer", [] { return Seal(Container(100, 81, 200)); }},
        BadCase{"FirstLengthBeyondTheResource", [] { return Seal(Container(1000, 0, 200)); }},
        BadCase{"LengthsOverflowing32Bits", [] { return Seal(Container(0xFFFFFFF0, 0x20, 200)); }},
        BadCase{"Truncated",
                [] {
                  Bytes p = SmallPackage();
                  // The last four bytes are now ordinary content where the checksum is expected.
                  p.resize(p.size() - 100);
                  return p;
                }},
        BadCase{"ShorterThanAHundredBytes", [] { return Seal(Container(10, 0, 99)); }},
        BadCase{"HeaderAndTrailerOnly", [] { return Seal(Container(1, 0, 20)); }},
        BadCase{"FourBytes",
                [] {
                  return Bytes{1, 2, 3, 4};
                }},
        BadCase{"Empty", [] { return Bytes{}; }},
        BadCase{"MissingOtherId", [] { return SmallPackage(); }, "BIN", 152},
        BadCase{"MissingOtherType", [] { return SmallPackage(); }, "TEXT", PACKAGE_RESOURCE_ID},
        BadCase{"NotScrambled",
                [] { return norvane::tools::BuildContainer(SmallFirst(), SmallSecond()); }}),
    [](const auto& test) { return std::string(test.param.name); });

// The check pumps the queue after each report while a timer is due again as
// soon as it has been handled (a slow animation frame): it still returns,
// with all its reports.
TEST_F(DownLoadFileTest, ReturnsWhileATimerIsAlwaysDue) {
  InstalledPackage installed(SmallPackage());
  norvane::testsupport::SlowTimerWindow slow;
  DownLoadFile file(window_.hwnd, PACKAGE_RESOURCE_ID);
  EXPECT_TRUE(file.IsValid());
  // Without this, the next comparison could pass as 0 == 0.
  ASSERT_FALSE(window_.percents.empty());
  EXPECT_EQ(window_.pingsInTime, static_cast<int>(window_.percents.size()));
  // Shows that the timer really was served during the check, so the test has met the situation it
  // is about.
  EXPECT_GT(slow.ticks, 0);
}

TEST_F(DownLoadFileTest, NoPackageAtAll) {
  // Replaces the program's resource module by none at all, unlike the bad cases, where a module
  // exists but lacks the entry.
  ScopedResourceModule none(nullptr);
  DownLoadFile file(window_.hwnd, PACKAGE_RESOURCE_ID);
  EXPECT_FALSE(file.IsValid());
  EXPECT_TRUE(window_.percents.empty());
}

// The package of 20,024,112 bytes: a report at byte 0 and at each of the next
// 100 multiples of its step of 200,241 bytes, 10 ms apart, with everything
// posted in between dispatched; the trailer's outcome changes none of it.
class ProgressOfTheFullSizePackage : public DownLoadFileTest,
                                     public ::testing::WithParamInterface<bool> {
 protected:
  static const Bytes& Package() {
    // Built once and shared by both tests and both parameter values, because the package is about
    // 20 MB.
    static const Bytes package = [] {
      const auto layout = norvane::tools::DefaultLayout();
      std::string error;
      return norvane::tools::BuildPackage(norvane::tools::MakeImage(layout.first, &error),
                                          norvane::tools::MakeImage(*layout.second, &error));
    }();
    return package;
  }
};

TEST_P(ProgressOfTheFullSizePackage, ReportsZeroZeroOneToNinetyNine) {
  const bool intact = GetParam();
  ASSERT_EQ(Package().size(), 20024112u);
  // The flipped byte is the third of the four trailer bytes, so everything before the trailer is
  // the same in both runs.
  InstalledPackage installed(intact ? Package() : Flip(Package(), Package().size() - 2));
  const std::uint64_t start = clock_->Now();
  DownLoadFile file(window_.hwnd, PACKAGE_RESOURCE_ID);
  EXPECT_EQ(file.IsValid(), intact);

  // Zero appears twice because the step is rounded down: report k is at byte 200,241 × k, and 100
  // × 200,241 = 20,024,100 falls just short of the size. Report 1 is thus still below 1 percent,
  // and report 100 below 100.
  std::vector<int> expected{0};
  for (int p = 0; p <= 99; ++p) expected.push_back(p);
  EXPECT_EQ(window_.percents, expected);
  EXPECT_EQ(window_.nonZeroLParams, 0);
  EXPECT_EQ(window_.pingsInTime, 101) << "the queue is pumped after every report";
  for (std::size_t i = 0; i < window_.times.size(); ++i) {
    ASSERT_EQ(window_.times[i], start + 10 * i) << "report " << i;
  }
  // 101 reports of 10 ms each, so the last report is followed by its pause too.
  EXPECT_EQ(clock_->Now() - start, 1010u);
  if (intact) {
    EXPECT_EQ(VersionInfo(file.GetVersionText()).GetModel(), MODEL_MARK);
  }
}

// Unpaced (the version text for the support log and --version), the same
// check takes no time of the clock, reports nothing and pumps nothing, and
// comes to the same outcome.
TEST_P(ProgressOfTheFullSizePackage, UnpacedChecksTheSameWithoutPausesOrReports) {
  const bool intact = GetParam();
  InstalledPackage installed(intact ? Package() : Flip(Package(), Package().size() - 2));
  // Posted before the check, so that any pumping during it would take this message out of the
  // queue.
  PostMessage(window_.hwnd, WM_PING, 0, 0);
  const std::uint64_t start = clock_->Now();
  DownLoadFile file(window_.hwnd, PACKAGE_RESOURCE_ID, CheckPace::kUnpaced);
  EXPECT_EQ(file.IsValid(), intact);
  EXPECT_EQ(clock_->Now(), start);
  EXPECT_TRUE(window_.percents.empty());
  EXPECT_TRUE(HasWork()) << "the posted ping waits: nothing was pumped";
  // Dispatches the waiting ping, so that it is not left in the queue when the test ends.
  PumpMessages();
  if (intact) {
    EXPECT_EQ(VersionInfo(file.GetVersionText()).GetModel(), MODEL_MARK);
  }
}

INSTANTIATE_TEST_SUITE_P(Trailer, ProgressOfTheFullSizePackage, ::testing::Values(true, false),
                         [](const auto& test) { return test.param ? "Intact" : "Corrupted"; });

}  // namespace
