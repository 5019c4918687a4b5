/*
 * Keeps a picture as packed RGB bytes together with a stamp that tells whether it changed. Writing
 * resets the stamp to 0, and the next call of Stamp() draws a new number from a counter shared by
 * all surfaces. Copies carry the stamp along, which lets a comparison of unchanged copies skip the
 * pixels.
 */
#include "platform/ui/surface.h"

#include <atomic>
#include <cstddef>
#include <utility>

namespace norvane::platform {

// A negative size becomes 0, which gives an empty surface.
Surface::Surface(int width, int height, COLORREF fill)
    : width_(width > 0 ? width : 0), height_(height > 0 ? height : 0) {
  rgb_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 3);
  Fill(fill);
}

Surface::Surface(const Surface& other)
    : width_(other.width_), height_(other.height_), rgb_(other.rgb_), stamp_(other.Stamp()) {}

Surface& Surface::operator=(const Surface& other) {
  if (this != &other) {
    width_ = other.width_;
    height_ = other.height_;
    rgb_ = other.rgb_;
    stamp_ = other.Stamp();
  }
  return *this;
}

Surface::Surface(Surface&& other) noexcept
    : width_(other.width_),
      height_(other.height_),
      rgb_(std::move(other.rgb_)),
      stamp_(other.stamp_) {
  other.stamp_ = 0;  // what is left behind is something else
}

Surface& Surface::operator=(Surface&& other) noexcept {
  if (this != &other) {
    width_ = other.width_;
    height_ = other.height_;
    rgb_ = std::move(other.rgb_);
    stamp_ = other.stamp_;
    other.stamp_ = 0;
  }
  return *this;
}

std::uint64_t Surface::Stamp() const {
  static std::atomic<std::uint64_t> last{0};
  // The first stamp is 1, since 0 is kept for "changed". Relaxed order is enough because the
  // numbers only have to be unique.
  if (stamp_ == 0) stamp_ = last.fetch_add(1, std::memory_order_relaxed) + 1;
  return stamp_;
}

bool Surface::operator==(const Surface& other) const {
  // Two zero stamps prove nothing, and different stamps may still name equal pixels, so both cases
  // go on to the full comparison.
  if (stamp_ != 0 && stamp_ == other.stamp_) return true;
  return width_ == other.width_ && height_ == other.height_ && rgb_ == other.rgb_;
}

COLORREF Surface::Pixel(int x, int y) const {
  // RGB() leaves the top byte clear, so no real pixel can equal CLR_INVALID.
  if (!Contains(x, y)) return CLR_INVALID;
  const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 3;
  return RGB(rgb_[i], rgb_[i + 1], rgb_[i + 2]);
}

void Surface::SetPixel(int x, int y, COLORREF color) {
  if (!Contains(x, y)) return;
  // Reset only after the bounds check, so an ignored write does not count as a change.
  stamp_ = 0;
  const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 3;
  rgb_[i] = GetRValue(color);
  rgb_[i + 1] = GetGValue(color);
  rgb_[i + 2] = GetBValue(color);
}

void Surface::Fill(COLORREF color) {
  stamp_ = 0;
  for (std::size_t i = 0; i + 2 < rgb_.size(); i += 3) {
    rgb_[i] = GetRValue(color);
    rgb_[i + 1] = GetGValue(color);
    rgb_[i + 2] = GetBValue(color);
  }
}

}  // namespace norvane::platform
