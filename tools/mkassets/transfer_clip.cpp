/*
 * Draws a looping clip as frames of palette indices: blocks travel along a cable from a computer
 * on the left to a handset on the right. DrawTransferClip starts each frame on a fresh canvas and
 * paints from back to front, so the blocks cover the cable. The frame number is all that differs
 * between frames, and the step is derived from the frame count so that the last frame leads into
 * the first.
 */
#include "tools/mkassets/transfer_clip.h"

namespace norvane::tools {
namespace {

// The values index Palette(), which must list its colours in this same order.
enum Ink : std::uint8_t {
  kFace,  // the dialog's face colour
  kDark,
  kCase,
  kCaseShade,
  kScreen,
  kScreenLit,
  kCable,
  kPacket,
  kPacketLit,
  kHandsetBody,
  kHandsetScreen,
  kHandsetLit,
  kKeys,
  kInkCount
};

const std::vector<Rgb>& Palette() {
  static const std::vector<Rgb> kPalette = {
      {240, 240, 240},  // kFace
      {36, 40, 52},     // kDark
      {196, 198, 204},  // kCase
      {150, 154, 164},  // kCaseShade
      {40, 70, 120},    // kScreen
      {110, 170, 225},  // kScreenLit
      {90, 94, 104},    // kCable
      {40, 140, 220},   // kPacket
      {150, 210, 250},  // kPacketLit
      {78, 98, 140},    // kHandsetBody
      {120, 172, 214},  // kHandsetScreen
      {200, 235, 250},  // kHandsetLit
      {214, 220, 230},  // kKeys
  };
  return kPalette;
}

constexpr int kCableY = 27;
constexpr int kCableStart = 52;
constexpr int kCableEnd = 224;
constexpr int kPacketSpacing = 34;  // with a step of 2 pixels a frame, 17 frames make one cycle
// 34 / 17 = 2 with no remainder; a spacing that 17 does not divide fails the static_assert in
// DrawTransferClip.
constexpr int kPacketStep = kPacketSpacing / kClipFrames;

void DrawComputer(Canvas<std::uint8_t>& c, int frame) {
  c.FillRoundRect(6, 2, 50, 29, 3, kDark);  // monitor
  c.FillRect(8, 4, 48, 27, kCase);
  c.FillRect(11, 6, 45, 25, kScreen);
  // A window on the screen with a bar that fills and starts again.
  c.FillRect(14, 9, 42, 13, kScreenLit);
  c.FillRect(15, 18, 41, 21, kDark);
  // The width grows from 0 in frame 0 to the full 24 in frame 16, rounded down between: frame 5
  // gives 120 / 16 = 7.
  c.FillRect(16, 19, 16 + (frame * 24) / (kClipFrames - 1), 20, kPacketLit);
  c.FillRect(24, 29, 32, 33, kCaseShade);  // stand
  c.FillRect(18, 33, 38, 35, kCaseShade);
  c.FillRoundRect(4, 35, 52, 39, 1, kDark);  // keyboard
  for (int x = 6; x < 50; x += 3) c.Set(x, 37, kCase);
}

void DrawHandset(Canvas<std::uint8_t>& c, int frame) {
  c.FillRoundRect(228, 2, 250, 39, 4, kDark);
  c.FillRoundRect(229, 3, 249, 38, 3, kHandsetBody);
  c.FillRect(232, 6, 246, 18, kDark);
  c.FillRect(233, 7, 245, 17, kHandsetScreen);
  // The arrow on the handset's screen blinks as the blocks arrive.
  if (frame % 2 == 0) {
    c.FillRect(238, 8, 240, 13, kHandsetLit);
    c.FillRect(236, 13, 242, 14, kHandsetLit);
    c.FillRect(237, 14, 241, 15, kHandsetLit);
    c.Set(239, 15, kHandsetLit);
  }
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 3; ++col)
      c.FillRect(232 + 5 * col, 21 + 4 * row, 236 + 5 * col, 23 + 4 * row, kKeys);
}

void DrawCable(Canvas<std::uint8_t>& c) {
  c.FillRect(50, kCableY - 1, kCableEnd + 4, kCableY + 1, kCable);
  c.FillRect(kCableEnd, kCableY - 2, 229, kCableY + 2, kDark);  // plug
}

void DrawPackets(Canvas<std::uint8_t>& c, int frame) {
  // Starts one spacing early for the block that is just entering. In frame 16 that block is at 50
  // and shows from 52 on; frame 0 then has a block at 52, again 2 pixels further.
  for (int x = kCableStart + frame * kPacketStep - kPacketSpacing; x < kCableEnd;
       x += kPacketSpacing) {
    if (x + 8 <= kCableStart) continue;
    for (int px = x; px < x + 8; ++px) {
      // Cuts blocks at both ends pixel by pixel, so they slide in at 52 and vanish after 221, just
      // before the plug.
      if (px < kCableStart || px >= kCableEnd - 2) continue;
      for (int py = kCableY - 4; py < kCableY + 4; ++py)
        c.Set(px, py, (py == kCableY - 4 || px == x) ? kPacketLit : kPacket);
    }
  }
}

}  // namespace

PaletteClip DrawTransferClip() {
  static_assert(kInkCount <= 256);
  static_assert(kPacketStep * kClipFrames == kPacketSpacing, "the loop must close");
  PaletteClip clip;
  clip.palette = Palette();
  for (int frame = 0; frame < kClipFrames; ++frame) {
    Canvas<std::uint8_t> c(kClipWidth, kClipHeight, kFace);
    DrawCable(c);
    DrawPackets(c, frame);
    DrawComputer(c, frame);
    DrawHandset(c, frame);
    clip.frames.push_back(std::move(c));
  }
  return clip;
}

}  // namespace norvane::tools
