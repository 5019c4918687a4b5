// GDI: BMP resources, device contexts, and the side picture painted with
// TransparentBlt onto a page whose background is erased before each paint.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ui/bmp.h"
#include "tests/ui/ui_test_support.h"
#include "tools/mkassets/bmp_writer.h"

namespace norvane::platform::testing {
namespace {

using ::testing::IsEmpty;
using tools::EncodeBmp24;

// Follows one small picture from encoded bytes to painted pixels, with Picture() as the expected
// result at each stage: decoding, loading from resources, and blitting with white as the
// transparent colour. GdiTest installs the picture as resources 146 and 147 and a broken one as
// 148, and 149 stays absent for the failure tests. The page tests paint through PicturePage on a
// sheet. Their steps are queued on a HeadlessFrontEnd first and run inside DoModal, so a step has
// to end the dialog before the checks after DoModal can run.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(200, 10, 20);
constexpr COLORREF kBlue = RGB(1, 2, 250);
// One step of blue away from white, so a comparison with any tolerance would wrongly drop this
// pixel.
constexpr COLORREF kNearWhite = RGB(255, 255, 254);

// 5 × 3: a white frame-ish pattern around coloured pixels; one almost white
// pixel that must not count as transparent.
Surface Picture() {
  // Five pixels take 15 bytes, which BMP pads to 16, so a reader that forgets the padding gets the
  // later rows wrong.
  Surface s(5, 3, kWhite);
  s.SetPixel(1, 1, kRed);
  s.SetPixel(2, 1, kBlue);
  s.SetPixel(3, 1, kNearWhite);
  // Only the bottom row has a pixel here, so a picture decoded upside down cannot compare equal.
  s.SetPixel(4, 2, kRed);
  return s;
}

// The same picture as a top-down DIB (negative height), written by hand.
std::vector<BYTE> TopDownDib(const Surface& s) {
  std::vector<BYTE> dib = EncodeBmp24(s, false);
  // A height of 3 becomes -3, or 0xFFFFFFFD, stored low byte first as FD FF FF FF at offset 8 of
  // the info header.
  const auto height = static_cast<std::uint32_t>(-s.height());
  for (int i = 0; i < 4; ++i) dib[8 + i] = static_cast<BYTE>(height >> (8 * i));
  // Reverse the rows: the encoder writes them from the bottom.
  const std::size_t stride = (static_cast<std::size_t>(s.width()) * 3 + 3) & ~std::size_t{3};
  // The rows are copied out first because the loop overwrites them in place; 40 is the size of the
  // info header.
  std::vector<BYTE> rows(dib.begin() + 40, dib.end());
  for (int r = 0; r < s.height(); ++r) {
    // With three rows of 16 bytes, r = 0 takes bytes 32 to 47, the last stored row, which is the
    // top of the picture.
    std::copy(rows.begin() + (s.height() - 1 - r) * stride,
              rows.begin() + (s.height() - r) * stride, dib.begin() + 40 + r * stride);
  }
  return dib;
}

TEST(Bmp, DecodesFilesAndBareDibsInEitherRowOrder) {
  const Surface picture = Picture();
  const struct {
    const char* name;
    std::vector<BYTE> data;
  } cases[] = {
      {"file", EncodeBmp24(picture, true)},
      {"dib", EncodeBmp24(picture, false)},
      {"top-down dib", TopDownDib(picture)},
  };
  for (const auto& c : cases) {
    // A fresh surface for each case, so the result of the previous one cannot pass for this one.
    Surface out;
    ASSERT_TRUE(DecodeBmp(c.data, &out)) << c.name;
    EXPECT_EQ(out, picture) << c.name;
  }
}

TEST(Bmp, RefusesWhatItCannotReadSafely) {
  const std::vector<BYTE> good = EncodeBmp24(Picture(), true);
  // Works on a copy of the good file and overwrites bytes in place, so the length stays the same
  // and each case differs from a readable file in one field only. The patch must fit inside the
  // file.
  auto patched = [&](std::size_t at, std::vector<BYTE> bytes) {
    std::vector<BYTE> d = good;
    std::copy(bytes.begin(), bytes.end(), d.begin() + static_cast<std::ptrdiff_t>(at));
    return d;
  };
  // Offsets below 14 lie in the file header, where 10 holds the start of the pixels. Those written
  // 14 + n lie in the info header: 4 is the width, 8 the height, 14 the bits per pixel and 16 the
  // compression. The huge height is 0x7FFFFFFF, which at 16 bytes a row no longer fits in 32 bits.
  // A pixel offset of 20 falls inside the 54 bytes of headers.
  const struct {
    const char* name;
    std::vector<BYTE> data;
  } cases[] = {
      {"empty", {}},
      {"pixels cut short", std::vector<BYTE>(good.begin(), good.end() - 1)},
      {"header cut short", std::vector<BYTE>(good.begin(), good.begin() + 30)},
      {"8 bits per pixel", patched(14 + 14, {8, 0})},
      {"compressed", patched(14 + 16, {1, 0, 0, 0})},
      {"zero width", patched(14 + 4, {0, 0, 0, 0})},
      {"huge height", patched(14 + 8, {0xFF, 0xFF, 0xFF, 0x7F})},
      {"pixels beyond the file", patched(10, {0xFF, 0xFF, 0, 0})},
      {"pixels inside the header", patched(10, {20, 0, 0, 0})},
  };
  for (const auto& c : cases) {
    // Starts as one blue pixel, so a decoder that writes to its output before it has finished
    // checking is noticed.
    Surface out(1, 1, kBlue);
    EXPECT_FALSE(DecodeBmp(c.data, &out)) << c.name;
    EXPECT_EQ(out.Pixel(0, 0), kBlue) << c.name;  // untouched
  }
}

class GdiTest : public UiTest {
 protected:
  void SetUp() override {
    // 146 is a whole file and 147 the same picture without the file header. 148 has the right
    // first two letters but stops after five bytes, so it is found and then fails to decode.
    resources_.Dialog(PageTemplate(301, 100, 60, {}))
        .Add(2, nullptr, 146, EncodeBmp24(Picture(), true))
        .Add(2, nullptr, 147, EncodeBmp24(Picture(), false))
        .Add(2, nullptr, 148, {'B', 'M', 1, 2, 3});
    InstallResources();
  }
};

TEST_F(GdiTest, BitmapsLoadFromResourcesOrSayWhyNot) {
  // Both forms have to give the same bitmap, whether or not the resource carries a file header.
  for (WORD id : {146, 147}) {
    HBITMAP bitmap = LoadBitmap(AfxGetInstanceHandle(), MAKEINTRESOURCE(id));
    ASSERT_NE(bitmap, nullptr) << id;
    BITMAP info;
    EXPECT_EQ(GetObject(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 5);
    EXPECT_EQ(info.bmHeight, 3);
    EXPECT_EQ(info.bmBitsPixel, 24);
    EXPECT_EQ(*GetBitmapSurface(bitmap), Picture());
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_FALSE(DeleteObject(bitmap));  // a stale handle
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  }
  // An absent resource and one that is present but unreadable both give null; only the error code
  // tells them apart.
  EXPECT_EQ(LoadBitmap(AfxGetInstanceHandle(), MAKEINTRESOURCE(149)), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  EXPECT_EQ(LoadBitmap(AfxGetInstanceHandle(), MAKEINTRESOURCE(148)), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
  CBitmap object;
  EXPECT_FALSE(object.LoadBitmap(149));
  // A failed load leaves the handle null, which is what PicturePage::Paint relies on to try again.
  EXPECT_EQ(object.m_hObject, nullptr);
}

TEST_F(GdiTest, ABitmapIsSelectedIntoOneMemoryDcAtATime) {
  HDC first = CreateCompatibleDC(nullptr);
  HDC second = CreateCompatibleDC(first);
  HBITMAP bitmap = CreateCompatibleBitmap(first, 4, 4);
  ASSERT_NE(bitmap, nullptr);
  // SelectObject hands back the bitmap the DC held before. It is kept because selecting it again
  // is what frees the new one.
  HGDIOBJ original = SelectObject(first, bitmap);
  ASSERT_NE(original, nullptr);
  EXPECT_EQ(SelectObject(second, bitmap), nullptr);
  EXPECT_FALSE(DeleteObject(bitmap));    // still selected
  EXPECT_FALSE(DeleteObject(original));  // the DC's own
  EXPECT_EQ(SelectObject(first, original), bitmap);
  EXPECT_NE(SelectObject(second, bitmap), nullptr);
  EXPECT_TRUE(DeleteDC(second));  // deleting the DC lets the bitmap go
  EXPECT_TRUE(DeleteObject(bitmap));
  EXPECT_TRUE(DeleteDC(first));
  EXPECT_FALSE(DeleteDC(first));
  // The handle of a DC that has been deleted is refused as a reference too.
  EXPECT_EQ(CreateCompatibleBitmap(first, 4, 4), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(GdiTest, TransparentBltChecksItsHandlesAndTheSourceRectangle) {
  HDC dest = CreateCompatibleDC(nullptr);
  HDC src = CreateCompatibleDC(nullptr);
  CBitmap to;
  CBitmap from;
  ASSERT_TRUE(to.Attach(CreateCompatibleBitmap(dest, 10, 6)));
  ASSERT_TRUE(from.Attach(LoadBitmap(AfxGetInstanceHandle(), MAKEINTRESOURCE(146))));
  SelectObject(dest, to.m_hObject);
  SelectObject(src, from.m_hObject);
  // Each row spoils one argument of a call that would otherwise work. In "source too wide", x = 1
  // plus a width of 5 reaches 6 in a picture 5 wide.
  const struct {
    const char* name;
    HDC dest;
    HDC src;
    int x, y, w, h;
    DWORD error;
  } failures[] = {
      {"no destination", nullptr, src, 0, 0, 5, 3, ERROR_INVALID_HANDLE},
      {"stale source", dest, reinterpret_cast<HDC>(0x1234), 0, 0, 5, 3, ERROR_INVALID_HANDLE},
      {"source too wide", dest, src, 1, 0, 5, 3, ERROR_INVALID_PARAMETER},
      {"source above", dest, src, 0, -1, 5, 3, ERROR_INVALID_PARAMETER},
      {"empty source", dest, src, 0, 0, 0, 3, ERROR_INVALID_PARAMETER},
  };
  for (const auto& f : failures) {
    // Cleared so that the code left by the previous row cannot satisfy the check.
    SetLastError(0);
    EXPECT_FALSE(TransparentBlt(f.dest, 0, 0, 5, 3, f.src, f.x, f.y, f.w, f.h, kWhite)) << f.name;
    EXPECT_EQ(GetLastError(), f.error) << f.name;
  }
  // Doubled in both directions, placed partly outside: clipped, not refused.
  ASSERT_TRUE(TransparentBlt(dest, 0, 0, 10, 6, src, 0, 0, 5, 3, kWhite));
  // At double size, source pixel (1, 1) covers (2, 2) to (3, 3), and (2, 1) starts at (4, 2).
  EXPECT_EQ(GetPixel(dest, 2, 2), kRed);
  EXPECT_EQ(GetPixel(dest, 3, 3), kRed);
  EXPECT_EQ(GetPixel(dest, 4, 2), kBlue);
  EXPECT_EQ(GetPixel(dest, 0, 0), RGB(0, 0, 0));  // white left the black bitmap alone
  // Reaches 13 across and 7 down on a 10 × 6 bitmap.
  EXPECT_TRUE(TransparentBlt(dest, 8, 4, 5, 3, src, 0, 0, 5, 3, kWhite));
  SelectObject(dest, nullptr);
  // The DCs go before the CBitmap objects are destroyed, as a bitmap that is still selected cannot
  // be deleted.
  DeleteDC(dest);
  DeleteDC(src);
}

// The page frame's side picture: loaded on the first paint and kept, drawn
// with white transparent on the erased background.
class PicturePage : public ScriptedPage {
 public:
  explicit PicturePage(UINT id, WORD bitmapId) : ScriptedPage(id), bitmapId_(bitmapId) {
    paint = [this] { Paint(); };
  }
  // Counts attempts to load, including those that fail.
  int loads = 0;

 private:
  void Paint() {
    // Has to come before the early return below: constructing it validates the page and has the
    // background erased, even when there is no picture to draw.
    CPaintDC dc(this);
    if (bitmap_.m_hObject == nullptr) {
      ++loads;
      if (!bitmap_.LoadBitmap(bitmapId_)) return;
    }
    BITMAP info;
    bitmap_.GetBitmap(&info);
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap* previous = memory.SelectObject(&bitmap_);
    if (!dc.TransparentBlt(0, 0, info.bmWidth, info.bmHeight, &memory, 0, 0, info.bmWidth,
                           info.bmHeight, kWhite)) {
      GetLastError();
    }
    // bitmap_ outlives this paint and fits into one memory DC at a time, so it is taken out before
    // the DC goes.
    memory.SelectObject(previous);
    memory.DeleteDC();
  }

  WORD bitmapId_;
  CBitmap bitmap_;
};

TEST_F(GdiTest, TheSidePictureLeavesTheBackgroundUnderItsWhitePixels) {
  const COLORREF background = GetSysColor(COLOR_BTNFACE);
  for (WORD bitmap : {146, 147}) {
    SCOPED_TRACE(bitmap);
    PicturePage page(301, bitmap);
    ScriptedSheet sheet;
    sheet.AddPage(&page);
    HeadlessFrontEnd ui;
    auto expectPicture = [&](const Surface& s) {
      const Surface picture = Picture();
      // Goes three rows and two columns past the 5 × 3 picture, where Pixel gives CLR_INVALID and
      // the plain background is expected.
      for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 7; ++x) {
          const COLORREF source = picture.Pixel(x, y);
          const COLORREF expected =
              (source == CLR_INVALID || source == kWhite) ? background : source;
          EXPECT_EQ(s.Pixel(x, y), expected) << x << "," << y;
        }
      }
    };
    ui.OnPage(0,
              [&](HeadlessFrontEnd& u) {
                ASSERT_NE(u.PageSurface(), nullptr);
                expectPicture(*u.PageSurface());
                // Something drawn under a white pixel is erased by the next paint.
                HDC dc = GetDC(page.m_hWnd);
                // The picture is white at (0, 0), so the blit never covers this blue pixel; only
                // erasing the background removes it.
                SetPixel(dc, 0, 0, kBlue);
                ReleaseDC(page.m_hWnd, dc);
                page.Invalidate();
              })
        .Step(
            "repainted", [&](HeadlessFrontEnd& u) { return u.PaintCount(page.m_hWnd) >= 2; },
            [&](HeadlessFrontEnd& u) {
              expectPicture(*u.PageSurface());
              sheet.EndDialog(0);
            });
    sheet.DoModal();
    // Two paints but one load, as the bitmap is kept.
    EXPECT_EQ(page.loads, 1);
    EXPECT_THAT(ui.Failures(), IsEmpty());
  }
}

TEST_F(GdiTest, AMissingPictureDrawsNothingAndIsTriedAgain) {
  PicturePage page(301, 149);
  ScriptedSheet sheet;
  sheet.AddPage(&page);
  HeadlessFrontEnd ui;
  ui.OnPage(0,
            [&](HeadlessFrontEnd& u) {
              // The 100 × 60 units of the template make 150 × 90 pixels, all of them background.
              EXPECT_EQ(*u.PageSurface(), Surface(150, 90, GetSysColor(COLOR_BTNFACE)));
              page.Invalidate();
            })
      .Step(
          "repainted", [&](HeadlessFrontEnd& u) { return u.PaintCount(page.m_hWnd) >= 2; },
          [&](HeadlessFrontEnd&) { sheet.EndDialog(0); });
  sheet.DoModal();
  // One attempt for each of the two paints, since the failed load left the handle null.
  EXPECT_EQ(page.loads, 2);
  EXPECT_THAT(ui.Failures(), IsEmpty());
}

}  // namespace
}  // namespace norvane::platform::testing
