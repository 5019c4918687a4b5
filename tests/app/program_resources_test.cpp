// The wizard's resources as the program links them in: what the pages load
// must be there, in the form the framework reads, with the properties the
// pages and the front-ends rely on.
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "platform/res/resource.h"
#include "platform/ui/app.h"
#include "platform/ui/avi.h"
#include "platform/ui/bmp.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/icon.h"
#include "res/dialog_templates.h"
#include "res/program_resources.h"
#include "res/resource_ids.h"

namespace norvane::res {
namespace {

using namespace platform;

// Fetches the linked resources as raw bytes and checks them against fixed expectations, partly
// through the platform's own decoders and partly by reading the binary fields at their offsets.
// The template tests work on the WizardDialogTemplates() table, and one of them ties that table to
// the loadable resources, so what the others find in the table holds for the resources too. The
// fixture installs the program's resource module for the length of each test, which the lookups
// with a null module handle depend on.
class ProgramResourcesTest : public ::testing::Test {
 protected:
  // Returns a view into the resource's own memory, not a copy. A missing resource gives an empty
  // span, so callers check the size or the decoder's result before they index into it.
  static std::span<const BYTE> Bytes(LPCSTR name, LPCSTR type) {
    HRSRC found = FindResource(nullptr, name, type);
    if (found == nullptr) return {};
    const void* data = LockResource(LoadResource(nullptr, found));
    return {static_cast<const BYTE*>(data), SizeofResource(nullptr, found)};
  }
  // MAKEINTRESOURCE packs the number into a name pointer, so numbered and named resources take the
  // same lookup path.
  static std::span<const BYTE> Bytes(WORD id, LPCSTR type) {
    return Bytes(MAKEINTRESOURCE(id), type);
  }

  ScopedResourceModule module{&ProgramResources()};
};

TEST_F(ProgramResourcesTest, SidePictureIsTheHandsetOnWhite) {
  Surface picture;
  ASSERT_TRUE(DecodeBmp(Bytes(IDB_SIDE_PICTURE, RT_BITMAP), &picture));
  ASSERT_EQ(picture.width(), 81);
  ASSERT_EQ(picture.height(), 279);
  const COLORREF white = RGB(255, 255, 255);
  EXPECT_EQ(picture.Pixel(0, 0), white);
  // The last pixel of an 81 by 279 picture, as coordinates start at 0.
  EXPECT_EQ(picture.Pixel(80, 278), white);
  // Pure white is the transparent colour: the handset itself holds none, or
  // the page would show through it. Each row is white up to the handset's
  // outline and after it, never inside.
  int drawnRows = 0;
  for (int y = 0; y < picture.height(); ++y) {
    // -1 marks a row in which no coloured pixel has been found yet. For a row coloured from x=20
    // to x=60, first ends as 20 and last as 60, and the 41 pixels between and including them must
    // all differ from white.
    int first = -1, last = -1;
    for (int x = 0; x < picture.width(); ++x)
      if (picture.Pixel(x, y) != white) {
        if (first < 0) first = x;
        last = x;
      }
    if (first < 0) continue;
    ++drawnRows;
    for (int x = first; x <= last; ++x)
      ASSERT_NE(picture.Pixel(x, y), white) << "a hole at " << x << "," << y;
  }
  // Keeps the hole check from passing on an empty picture: blank rows are skipped above, so an
  // all-white bitmap would otherwise meet no failing assertion.
  EXPECT_GT(drawnRows, 250);
}

TEST_F(ProgramResourcesTest, AnimationIsSeventeenSilentRle8FramesOf100Ms) {
  const std::span<const BYTE> data = Bytes(IDR_TRANSFER_AVI, "AVI");
  const std::optional<AviClip> clip = ParseRle8Avi(data);
  ASSERT_TRUE(clip.has_value());
  EXPECT_EQ(clip->width, 260);
  EXPECT_EQ(clip->height, 40);
  EXPECT_EQ(clip->frames.size(), 17u);
  EXPECT_EQ(clip->microSecPerFrame, 100000u);
  const std::string_view riff(reinterpret_cast<const char*>(data.data()), data.size());
  // "auds" is the stream type that an AVI header gives to audio. The search covers the whole
  // resource, so it does not depend on where the stream headers lie.
  EXPECT_EQ(riff.find("auds"), std::string_view::npos) << "the clip has a sound stream";

  // The clip moves: no two frames in a row are the same picture, and the
  // last leads back into the first.
  AviFrameDecoder decoder(&*clip);
  std::vector<Surface> frames;
  // Frames are decoded in order from 0 because an RLE8 frame may hold only the changes from the
  // one before it.
  for (int i = 0; i < 17; ++i) frames.push_back(decoder.Frame(i));
  // The modulo closes the loop: for i = 16 the neighbour is (16 + 1) % 17 = 0.
  for (int i = 0; i < 17; ++i) EXPECT_NE(frames[i], frames[(i + 1) % 17]) << "frame " << i;
}

TEST_F(ProgramResourcesTest, IconHasA32And16ImageOf256Colours) {
  const std::span<const BYTE> group = Bytes(IDI_WIZARD, RT_GROUP_ICON);
  // An icon group is a 6-byte header followed by 14-byte entries, so two entries need 34 bytes.
  // Asserted first because the reads below index without a bounds check of their own.
  ASSERT_GE(group.size(), 6u + 2 * 14u);
  // The fields are little-endian and are put together byte by byte, so neither alignment nor the
  // host's byte order matters.
  auto u16 = [&](std::size_t at) { return group[at] | (group[at + 1] << 8); };
  auto u32 = [&](std::size_t at) { return u16(at) | (u16(at + 2) << 16); };
  // The header's three words: reserved and 0, type 1 for an icon, then the number of entries.
  EXPECT_EQ(u16(0), 0);
  EXPECT_EQ(u16(2), 1);
  ASSERT_EQ(u16(4), 2);
  std::vector<int> sizes;
  // Visits the entries at offsets 6 and 20.
  for (std::size_t e = 6; e < 6 + 2 * 14; e += 14) {
    sizes.push_back(group[e]);
    EXPECT_EQ(group[e], group[e + 1]) << "a square image";
    EXPECT_EQ(u16(e + 6), 8) << "8 bits per pixel: 256 colours";
    // The image that the entry names is there, as long as the entry says,
    // and is a bitmap of twice the height (colours and mask).
    const std::span<const BYTE> image = Bytes(static_cast<WORD>(u16(e + 12)), RT_ICON);
    // Offset 8 of an entry holds the image's length in bytes, offset 12 the id of its RT_ICON
    // resource.
    ASSERT_EQ(image.size(), static_cast<std::size_t>(u32(e + 8)));
    // 40 bytes is the size of a BITMAPINFOHEADER, whose width lies at offset 4 and height at
    // offset 8. Comparing their low bytes is enough here: the larger image gives 32 and 64.
    ASSERT_GE(image.size(), 40u);
    EXPECT_EQ(image[4], group[e]);
    EXPECT_EQ(image[8], 2 * group[e]);
  }
  // Sorted so that the order of the entries in the group does not matter.
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (std::vector<int>{16, 32}));
  EXPECT_NE(LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(IDI_WIZARD)), nullptr);
}

TEST_F(ProgramResourcesTest, AgreementIsShiftJisWithCrLfAndNoNul) {
  const std::span<const BYTE> text = Bytes(IDR_AGREEMENT, "TEXT");
  ASSERT_GT(text.size(), 200u);
  // A NUL would cut the text short for code that reads it as a C string.
  EXPECT_EQ(std::count(text.begin(), text.end(), 0), 0);
  // Looks at line ends from both sides: a line feed needs a carriage return before it, and a
  // carriage return needs a line feed after it. The index assertions come first so that neither
  // look reaches outside the text.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      ASSERT_GT(i, 0u);
      ASSERT_EQ(text[i - 1], '\r') << "a bare line feed at byte " << i;
    }
    if (text[i] == '\r') {
      ASSERT_LT(i + 1, text.size());
      ASSERT_EQ(text[i + 1], '\n') << "a bare carriage return at byte " << i;
    }
  }
  // Every byte sequence is a Shift_JIS character.
  iconv_t cd = iconv_open("UTF-8", "CP932");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  std::string in(reinterpret_cast<const char*>(text.data()), text.size());
  // Three output bytes for each input byte are enough: a one-byte half-width katakana becomes
  // three bytes in UTF-8, and a two-byte character also at most three.
  std::string out(in.size() * 3, '\0');
  char* src = in.data();
  char* dst = out.data();
  std::size_t srcLeft = in.size(), dstLeft = out.size();
  // iconv returns -1 for an invalid sequence and also for a character cut off at the end of the
  // input. It moves src and dst forward and lowers both counts as it goes.
  EXPECT_NE(iconv(cd, &src, &srcLeft, &dst, &dstLeft), static_cast<std::size_t>(-1));
  EXPECT_EQ(srcLeft, 0u);
  iconv_close(cd);
  // Drops the unused tail, as dstLeft is the room iconv did not fill.
  out.resize(out.size() - dstLeft);
  EXPECT_NE(out.find(reinterpret_cast<const char*>(u8"同意する")), std::string::npos);
}

TEST_F(ProgramResourcesTest, ManifestAsksForCommonControlsSix) {
  const std::span<const BYTE> data = Bytes(IDR_MANIFEST, RT_MANIFEST);
  // Built with an explicit length, since nothing ends the resource's bytes with a NUL.
  const std::string manifest(reinterpret_cast<const char*>(data.data()), data.size());
  // These are plain substring searches, not XML parsing: a change of quotes or of spacing around
  // "=" in the manifest fails the test even if its meaning is the same.
  for (const char* part : {"name=\"Microsoft.Windows.Norvane\"", "version=\"1.0.0.0\"",
                           "processorArchitecture=\"X86\"", "type=\"win32\"",
                           "name=\"Microsoft.Windows.Common-Controls\"", "version=\"6.0.0.0\""})
    EXPECT_NE(manifest.find(part), std::string::npos) << part;
}

TEST_F(ProgramResourcesTest, EveryTemplateIsAResourceAsWritten) {
  ASSERT_EQ(WizardDialogTemplates().size(), 9u);
  for (const DialogTemplate& written : WizardDialogTemplates()) {
    // Goes through the resource lookup by id, so a template that is in the table but was not
    // linked in, or that changed on its way through the binary form, is caught.
    const std::optional<DialogTemplate> loaded =
        LoadDialogTemplate(AfxGetInstanceHandle(), MAKEINTRESOURCE(written.id));
    ASSERT_TRUE(loaded.has_value()) << "dialog " << written.id;
    EXPECT_EQ(*loaded, written) << "dialog " << written.id;
  }
}

// What the frame asks of every page template.
TEST_F(ProgramResourcesTest, TemplatesLeaveTheStripForThePicture) {
  for (const DialogTemplate& page : WizardDialogTemplates()) {
    SCOPED_TRACE("dialog " + std::to_string(page.id));
    EXPECT_EQ(page.caption, "HV82TLバージョンアップツール");
    EXPECT_EQ(page.fontName, "MS UI Gothic");
    EXPECT_EQ(page.pointSize, 9);
    // An exact comparison: any additional style bit on a page, WS_VISIBLE included, fails here.
    EXPECT_EQ(page.style, WS_CHILD | WS_DISABLED | WS_CAPTION | DS_SETFONT);
    EXPECT_EQ(page.exStyle, 0u);
    for (const ControlTemplate& control : page.controls) {
      // Hidden controls cannot cover the picture, so their position is free.
      if ((control.style & WS_VISIBLE) == 0) continue;
      // The first 60 dialog units of the width stay clear. A control at x=60 with cx=200 ends at
      // 260 and fits a page 271 units wide.
      EXPECT_GE(control.x, 60) << "control " << control.id;
      EXPECT_LE(control.x + control.cx, page.cx) << "control " << control.id;
      EXPECT_LE(control.y + control.cy, page.cy) << "control " << control.id;
    }
  }
}

// The controls the pages bind, by page, with their kind: a wrong id or kind
// leaves a page's member unbound.
struct BoundControls {
  WORD dialog;
  SHORT cx;
  SHORT cy;
  // Empty for a page from which no control is required. The list is a minimum: a template may hold
  // further controls.
  std::vector<std::pair<int, ControlKind>> controls;
};

TEST_F(ProgramResourcesTest, TemplatesHoldTheControlsThePagesBind) {
  const BoundControls pages[] = {
      {IDD_START, 263, 109, {}},
      {IDD_USE_CONSENT,
       271,
       186,
       {{IDC_AGREE, ControlKind::Button},
        {IDC_DISAGREE, ControlKind::Button},
        {IDC_AGREEMENT, ControlKind::Edit}}},
      {IDD_CONFIRM_VERUP, 271, 188, {}},
      {IDD_VERCHECK_PROCEED,
       270,
       175,
       {{IDC_CHECK_MESSAGE, ControlKind::Static},
        {IDC_CHECK_BAR, ControlKind::Progress},
        {IDC_PERCENT, ControlKind::Static}}},
      {IDD_CONFIRM_DOWNLOAD,
       271,
       187,
       {{IDC_CURRENT_VERSION, ControlKind::Static}, {IDC_NEW_VERSION, ControlKind::Static}}},
      {IDD_DOWNLOAD_PROCEED,
       271,
       186,
       {{IDC_DOWNLOAD_BAR, ControlKind::Progress},
        {IDC_PERCENT, ControlKind::Static},
        {IDC_STATUS, ControlKind::Static},
        {IDC_ANIMATION, ControlKind::Animation}}},
      {IDD_FINISH_SUCCESS, 270, 133, {}},
      {IDD_FINISH_NO_NECESSITY,
       266,
       112,
       {{IDC_CURRENT_VERSION, ControlKind::Static}, {IDC_NEW_VERSION, ControlKind::Static}}},
      {IDD_FINISH_NG,
       267,
       99,
       {{IDC_FAILURE_REASON, ControlKind::Static}, {IDC_FAILURE_ADVICE, ControlKind::Static}}},
  };
  // Guards the indexing below and forces a new page to be entered here as well.
  ASSERT_EQ(std::size(pages), WizardDialogTemplates().size());
  // Pairs the two lists by position, which makes the order of the templates part of what is
  // tested.
  for (std::size_t i = 0; i < std::size(pages); ++i) {
    const DialogTemplate& page = WizardDialogTemplates()[i];
    SCOPED_TRACE("dialog " + std::to_string(pages[i].dialog));
    EXPECT_EQ(page.id, pages[i].dialog) << "the sheet's order";
    EXPECT_EQ(page.cx, pages[i].cx);
    EXPECT_EQ(page.cy, pages[i].cy);
    for (const auto& [id, kind] : pages[i].controls) {
      const auto found = std::find_if(page.controls.begin(), page.controls.end(),
                                      [id = id](const ControlTemplate& c) { return c.id == id; });
      // Must stop the test before found is dereferenced in the next two checks.
      ASSERT_NE(found, page.controls.end()) << "control " << id;
      EXPECT_EQ(found->kind, kind) << "control " << id;
      EXPECT_NE(found->style & WS_VISIBLE, 0u) << "control " << id;
    }
  }
}

// The consent page's radio buttons are one group, closed by the hidden group
// box, so that checking one unchecks the other.
TEST_F(ProgramResourcesTest, ConsentButtonsAreOneGroup) {
  // Index 1 is IDD_USE_CONSENT in the sheet's order.
  const DialogTemplate& page = WizardDialogTemplates()[1];
  ASSERT_EQ(page.controls.size(), 4u);
  EXPECT_EQ(page.controls[0].id, IDC_AGREEMENT);
  EXPECT_EQ(page.controls[0].style & WS_TABSTOP, 0u);
  // In a dialog a group runs from a control with WS_GROUP up to the next one that has it. The mask
  // keeps that bit, so equality with BS_AUTORADIOBUTTON alone also shows that this button starts
  // no group of its own.
  EXPECT_EQ(page.controls[1].style & (WS_GROUP | BS_TYPEMASK), BS_AUTORADIOBUTTON);
  EXPECT_EQ(page.controls[2].style & (WS_GROUP | BS_TYPEMASK | WS_TABSTOP),
            BS_AUTORADIOBUTTON | WS_TABSTOP);
  // WS_GROUP here ends the radio buttons' group. WS_VISIBLE is in the mask but not in the expected
  // value, so the box must be hidden.
  EXPECT_EQ(page.controls[3].style & (WS_GROUP | BS_TYPEMASK | WS_VISIBLE), WS_GROUP | BS_GROUPBOX);
}

}  // namespace
}  // namespace norvane::res
