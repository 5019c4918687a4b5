// RLE8 frames, AVI clips, and the animation control playing them frame for
// frame on its own timer, against frames the test itself made.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

#include "platform/shell/side_picture.h"
#include "platform/shell/window_tree_reader.h"
#include "platform/ui/rle8.h"
#include "tests/ui/ui_test_support.h"
#include "tools/mkassets/avi_writer.h"

namespace norvane::platform::testing {
namespace {

using tools::AviFormat;
using tools::WriteRle8AviFromFrames;

using ::testing::IsEmpty;

using Pixels = std::vector<BYTE>;

struct RleCase {
  const char* name;
  Pixels data;
  bool ok;
  Pixels expected;  // 4 × 3, rows from the top; the frame before was all 9
};

TEST(Rle8, DecodesRunsLiteralsDeltasAndLineEnds) {
  const RleCase cases[] = {
      {"runs and line ends",
       {4, 1, 0, 0, 2, 2, 2, 3, 0, 0, 1, 4, 3, 5, 0, 1},
       true,
       {4, 5, 5, 5, 2, 2, 3, 3, 1, 1, 1, 1}},
      {"literal run with its pad byte",
       {0, 3, 7, 8, 6, 0, 1, 5, 0, 1},
       true,
       {9, 9, 9, 9, 9, 9, 9, 9, 7, 8, 6, 5}},
      {"a delta keeps what it skips",
       {0, 2, 1, 1, 2, 4, 0, 1},
       true,
       {9, 9, 9, 9, 9, 4, 4, 9, 9, 9, 9, 9}},
      {"a line end keeps the rest of the line",
       {1, 3, 0, 0, 0, 1},
       true,
       {9, 9, 9, 9, 9, 9, 9, 9, 3, 9, 9, 9}},
      {"writes outside the picture are dropped",
       {6, 2, 0, 0, 1, 1, 0, 2, 0, 5, 3, 3, 0, 1},
       true,
       {9, 9, 9, 9, 1, 9, 9, 9, 2, 2, 2, 2}},
      {"data ending without an end of bitmap", {2, 6}, true, {9, 9, 9, 9, 9, 9, 9, 9, 6, 6, 9, 9}},
      {"a literal run cut short", {1, 5, 0, 5, 1, 2}, false, {9, 9, 9, 9, 9, 9, 9, 9, 5, 9, 9, 9}},
      {"a delta cut short", {1, 5, 0, 2, 1}, false, {9, 9, 9, 9, 9, 9, 9, 9, 5, 9, 9, 9}},
      {"a pair cut short", {1}, false, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}},
  };
  for (const RleCase& c : cases) {
    Pixels pixels(12, 9);
    EXPECT_EQ(DecodeRle8(c.data, 4, 3, pixels), c.ok) << c.name;
    EXPECT_EQ(pixels, c.expected) << c.name;
  }
}

TEST(Rle8, EncodedFramesDecodeToThemselves) {
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    const int width = 1 + static_cast<int>(random() % 300);  // runs longer than 255 too
    const int height = 1 + static_cast<int>(random() % 5);
    Pixels frame(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < frame.size(); ++i) {
      // Stretches of one colour between stretches of noise.
      frame[i] =
          (i / 7) % 3 == 0 ? static_cast<BYTE>(random() % 4) : static_cast<BYTE>((i / 40) % 256);
    }
    const Pixels coded = EncodeRle8(frame, width, height);
    ASSERT_GE(coded.size(), 2u);
    EXPECT_EQ(coded[coded.size() - 2], 0);
    EXPECT_EQ(coded.back(), 1);  // ends with the end of bitmap
    Pixels decoded(frame.size(), 0xEE);
    ASSERT_TRUE(DecodeRle8(coded, width, height, decoded));
    ASSERT_EQ(decoded, frame) << width << " x " << height;
  }
}

// A clip the test makes: `count` frames of 8 × 4, a bar of colour 1 at a
// different place in each, on colour 0; colour i is (i * 40, 255 - i * 40, 7).
constexpr int kWidth = 8;
constexpr int kHeight = 4;

std::vector<PaletteEntry> Palette() {
  std::vector<PaletteEntry> palette;
  for (int i = 0; i < 6; ++i) {
    palette.push_back(PaletteEntry{static_cast<BYTE>(i * 40), static_cast<BYTE>(255 - i * 40), 7});
  }
  return palette;
}

std::vector<Pixels> BarFrames(int count) {
  std::vector<Pixels> frames;
  for (int f = 0; f < count; ++f) {
    Pixels p(kWidth * kHeight, 0);
    for (int y = 0; y < kHeight; ++y) p[y * kWidth + f % kWidth] = static_cast<BYTE>(1 + y % 5);
    frames.push_back(p);
  }
  return frames;
}

Surface Picture(const Pixels& indexes) {
  const std::vector<PaletteEntry> palette = Palette();
  Surface s(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const PaletteEntry& e = palette[indexes[y * kWidth + x]];
      s.SetPixel(x, y, RGB(e.red, e.green, e.blue));
    }
  }
  return s;
}

AviFormat Format(std::uint32_t microSecPerFrame = 100000) {
  return AviFormat{kWidth, kHeight, microSecPerFrame, Palette()};
}

TEST(Avi, AWrittenClipParsesBack) {
  const std::vector<Pixels> frames = BarFrames(5);
  const Pixels file = WriteRle8AviFromFrames(Format(), frames);
  const std::optional<AviClip> clip = ParseRle8Avi(file);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->width, kWidth);
  EXPECT_EQ(clip->height, kHeight);
  EXPECT_EQ(clip->microSecPerFrame, 100000u);
  ASSERT_EQ(clip->frames.size(), 5u);
  EXPECT_EQ(clip->palette[5], Palette()[5]);
  EXPECT_EQ(clip->palette[200], PaletteEntry{});
  AviFrameDecoder decoder(&*clip);
  for (int f : {0, 3, 4, 1}) {
    decoder.Frame(f);
    EXPECT_EQ(decoder.Indexes(), frames[f]) << f;
  }
}

TEST(Avi, TheStreamRateStandsInForAMissingFrameTime) {
  Pixels file = WriteRle8AviFromFrames(Format(40000), BarFrames(2));
  // avih's dwMicroSecPerFrame: RIFF(12) + LIST hdrl(12) + "avih" and size(8).
  for (int i = 0; i < 4; ++i) file[32 + i] = 0;
  const std::optional<AviClip> clip = ParseRle8Avi(file);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->microSecPerFrame, 40000u);
}

TEST(Avi, RefusesAnythingElseWithoutReadingPastTheData) {
  const Pixels good = WriteRle8AviFromFrames(Format(), BarFrames(3));
  for (std::size_t n = 0; n < good.size(); ++n) {
    // Every prefix is refused: the file's own size says more.
    const Pixels prefix(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_FALSE(ParseRle8Avi(prefix)) << n;
  }
  auto find = [&](const char* fourcc) {
    return static_cast<std::size_t>(std::search(good.begin(), good.end(), fourcc, fourcc + 4) -
                                    good.begin());
  };
  Pixels uncompressed = good;
  uncompressed[find("strf") + 8 + 16] = 0;  // BI_RGB
  EXPECT_FALSE(ParseRle8Avi(uncompressed));
  Pixels audio = good;
  std::copy_n("auds", 4, audio.begin() + static_cast<std::ptrdiff_t>(find("vids")));
  EXPECT_FALSE(ParseRle8Avi(audio));
  EXPECT_FALSE(ParseRle8Avi(WriteRle8AviFromFrames(Format(), {})));  // no frames
}

class AnimationTest : public UiTest {
 protected:
  void SetUp() override {
    resources_
        .Dialog(PageTemplate(401, 271, 186,
                             {{ControlKind::Animation, 1013, WS_VISIBLE, 0, 60, 100, 100, 30, ""}}))
        .Add(0, "AVI", 147, WriteRle8AviFromFrames(Format(), BarFrames(6)))
        .Add(0, "AVI", 149, WriteRle8AviFromFrames(Format(50000), BarFrames(3)));
  }

  void Start() {
    InstallResources();
    page_.exchange = [this](CDataExchange* dx) { DDX_Control(dx, 1013, animation_); };
    sheet_.AddPage(&page_);
  }

  // Steps that run at `start` + k × `period` and compare the frame shown.
  void ExpectFrames(HeadlessFrontEnd& ui, const std::uint64_t* start, std::uint32_t period,
                    std::vector<Surface> expected) {
    for (std::size_t k = 0; k < expected.size(); ++k) {
      ui.Step(
          "frame", [=, this](HeadlessFrontEnd&) { return Now() >= *start + k * period; },
          [=, this](HeadlessFrontEnd& u) {
            EXPECT_EQ(Now(), *start + k * period);
            const Surface* shown = u.ControlSurface(1013);
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(*shown, expected[k]) << "at step " << k;
          });
    }
  }

  void Finish(HeadlessFrontEnd& ui) {
    ui.Step(
        "end", [](HeadlessFrontEnd&) { return true; },
        [this](HeadlessFrontEnd&) { sheet_.EndDialog(0); });
    sheet_.DoModal();
    EXPECT_THAT(ui.Failures(), IsEmpty());
  }

  ScriptedPage page_{401};
  ScriptedSheet sheet_;
  CAnimateCtrl animation_;
  HeadlessFrontEnd ui_;
};

TEST_F(AnimationTest, PlaysEveryFrameInTurnAndStartsOverWithoutEnd) {
  Start();
  const std::vector<Pixels> frames = BarFrames(6);
  std::uint64_t start = 0;
  ui_.OnPage(0, [&](HeadlessFrontEnd& u) {
    // As the version-up page does: the program's instance, the clip's id.
    EXPECT_TRUE(
        animation_.SendMessage(ACM_OPEN, reinterpret_cast<WPARAM>(AfxGetInstanceHandle()), 147));
    EXPECT_TRUE(animation_.SendMessage(ACM_PLAY, static_cast<WPARAM>(-1), 0xFFFF0000));
    EXPECT_TRUE(animation_.IsPlaying());
    RECT r;
    GetClientRect(u.Control(1013), &r);
    EXPECT_EQ(r.right, kWidth);  // the control takes the clip's size
    EXPECT_EQ(r.bottom, kHeight);
    start = Now();
  });
  std::vector<Surface> expected;
  for (int k = 0; k < 14; ++k) expected.push_back(Picture(frames[k % 6]));
  ExpectFrames(ui_, &start, 100, expected);
  Finish(ui_);
}

TEST_F(AnimationTest, PlaysARangeTheGivenNumberOfTimesThenStops) {
  Start();
  const std::vector<Pixels> frames = BarFrames(6);
  std::uint64_t start = 0;
  ui_.OnPage(0, [&](HeadlessFrontEnd&) {
    ASSERT_TRUE(animation_.Open(147));
    EXPECT_FALSE(animation_.Play(4, 2, 1));  // backwards
    EXPECT_FALSE(animation_.Play(0, 6, 1));  // past the last frame
    ASSERT_TRUE(animation_.Play(2, 4, 2));
    start = Now();
  });
  std::vector<Surface> expected;
  for (int f : {2, 3, 4, 2, 3, 4, 4})  // the last tick stops it on frame 4
    expected.push_back(Picture(frames[f]));
  ExpectFrames(ui_, &start, 100, expected);
  ui_.Step(
      "stopped", [](HeadlessFrontEnd&) { return true; },
      [this](HeadlessFrontEnd&) { EXPECT_FALSE(animation_.IsPlaying()); });
  Finish(ui_);
}

// A front-end reads the frame shown at every frame drawn: a frame that comes
// again (the clip loops) is the same pixels, converted once, and a frame
// that did not change since the last read is not converted again either.
TEST_F(AnimationTest, AFrameShownAgainIsReadAsTheSamePixels) {
  Start();
  const std::vector<Pixels> frames = BarFrames(6);
  shell::WindowTreeReader reader;
  std::vector<std::shared_ptr<const shell::PixelSurface>> read;
  std::uint64_t start = 0;
  ui_.OnPage(0, [&](HeadlessFrontEnd&) {
    ASSERT_TRUE(animation_.Open(147));
    ASSERT_TRUE(animation_.Play(0, static_cast<UINT>(-1), static_cast<UINT>(-1)));
    start = Now();
  });
  for (int k = 0; k < 8; ++k) {
    ui_.Step(
        "frame", [&, k](HeadlessFrontEnd&) { return Now() >= start + k * 100; },
        [&](HeadlessFrontEnd& u) {
          const shell::SheetSnapshot first = reader.Read(u.Sheet());
          const shell::SheetSnapshot again = reader.Read(u.Sheet());
          ASSERT_EQ(first.view.controls.size(), 1u);
          ASSERT_NE(first.view.controls[0].picture, nullptr);
          EXPECT_EQ(again.view.controls[0].picture, first.view.controls[0].picture);
          read.push_back(first.view.controls[0].picture);
        });
  }
  Finish(ui_);
  ASSERT_EQ(read.size(), 8u);
  for (int k = 0; k < 8; ++k) {
    const Surface shown = Picture(frames[k % 6]);
    EXPECT_EQ(read[k]->pixels, shell::PixelsOf(shown, GetSysColor(COLOR_BTNFACE)).pixels)
        << "frame " << k;
  }
  EXPECT_EQ(read[6], read[0]);  // the loop's second round
  EXPECT_EQ(read[7], read[1]);
  EXPECT_NE(read[1], read[0]);
}

// What a surface holds has a stamp: a copy shares it, any change takes a new
// one, so equal stamps mean equal pixels without a look at them.
TEST(SurfaceStamp, ACopySharesItAndAChangeTakesANewOne) {
  Surface a(4, 3, RGB(1, 2, 3));
  const Surface copy = a;
  EXPECT_EQ(copy.Stamp(), a.Stamp());
  Surface assigned(1, 1);
  assigned = a;
  EXPECT_EQ(assigned.Stamp(), a.Stamp());

  struct Change {
    const char* name;
    void (*apply)(Surface&);
  };
  const Change changes[] = {
      {"a pixel", [](Surface& s) { s.SetPixel(1, 1, RGB(9, 9, 9)); }},
      {"the same pixel again", [](Surface& s) { s.SetPixel(0, 0, RGB(1, 2, 3)); }},
      {"a fill", [](Surface& s) { s.Fill(RGB(1, 2, 3)); }},
  };
  for (const Change& c : changes) {
    Surface changed = a;
    c.apply(changed);
    EXPECT_NE(changed.Stamp(), a.Stamp()) << c.name;
    EXPECT_EQ(changed.Stamp(), changed.Stamp()) << c.name;  // until the next change
  }
  // Surfaces with stamps of their own still compare by their pixels.
  Surface same(4, 3, RGB(1, 2, 3));
  EXPECT_NE(same.Stamp(), a.Stamp());
  EXPECT_EQ(same, a);
  same.SetPixel(3, 2, RGB(0, 0, 0));
  EXPECT_FALSE(same == a);
  // What a move leaves behind is no longer what it held.
  Surface moved = std::move(assigned);
  EXPECT_EQ(moved.Stamp(), a.Stamp());
  EXPECT_NE(assigned.Stamp(), a.Stamp());  // NOLINT(bugprone-use-after-move)
}

TEST_F(AnimationTest, StepsAtTheClipsOwnRate) {
  Start();
  const std::vector<Pixels> frames = BarFrames(3);
  std::uint64_t start = 0;
  ui_.OnPage(0, [&](HeadlessFrontEnd&) {
    ASSERT_TRUE(animation_.Open(149));
    ASSERT_TRUE(animation_.Play(0, static_cast<UINT>(-1), static_cast<UINT>(-1)));
    start = Now();
  });
  std::vector<Surface> expected;
  for (int k = 0; k < 5; ++k) expected.push_back(Picture(frames[k % 3]));
  ExpectFrames(ui_, &start, 50, expected);
  Finish(ui_);
}

TEST_F(AnimationTest, DeltaAndDroppedFramesBuildOnTheFrameBefore) {
  // Frame 0 whole; frame 1 moves one pixel of the top line with a delta;
  // frame 2 is dropped (empty); frame 3 paints the bottom-left pixel.
  const Pixels first = BarFrames(1)[0];
  Pixels second = first;
  second[0 * kWidth + 0] = 0;
  second[0 * kWidth + 5] = 4;
  Pixels fourth = second;
  fourth[3 * kWidth + 0] = 5;
  const std::vector<Pixels> coded = {
      EncodeRle8(first, kWidth, kHeight),
      // Up three lines to the top one: its first pixel, then five on.
      {0, 2, 0, 3, 1, 0, 0, 2, 4, 0, 1, 4, 0, 1},
      {},
      {1, 5, 0, 1},
  };
  resources_.Add(0, "AVI", 150, WriteRle8Avi(Format(), coded));
  Start();
  std::uint64_t start = 0;
  ui_.OnPage(0, [&](HeadlessFrontEnd&) {
    ASSERT_TRUE(animation_.Open(150));
    ASSERT_TRUE(animation_.Play(0, static_cast<UINT>(-1), static_cast<UINT>(-1)));
    start = Now();
  });
  ExpectFrames(ui_, &start, 100,
               {Picture(first), Picture(second), Picture(second), Picture(fourth), Picture(first),
                Picture(second)});
  Finish(ui_);
}

TEST_F(AnimationTest, ClosingStopsTheClipAndOpeningCanFail) {
  Start();
  ui_.OnPage(0, [this](HeadlessFrontEnd& u) {
    EXPECT_FALSE(animation_.Play(0, 1, 1));  // nothing open
    EXPECT_FALSE(animation_.Open(151));      // no such clip
    ASSERT_TRUE(animation_.Open(147));
    ASSERT_TRUE(animation_.Play(0, 5, static_cast<UINT>(-1)));
    EXPECT_TRUE(animation_.SendMessage(ACM_OPEN, 0, 0));  // closes
    EXPECT_FALSE(animation_.IsPlaying());
    EXPECT_EQ(*u.ControlSurface(1013), Surface(kWidth, kHeight, GetSysColor(COLOR_BTNFACE)));
  });
  Finish(ui_);
}

}  // namespace
}  // namespace norvane::platform::testing
