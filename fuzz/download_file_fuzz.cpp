// DownLoadFile on arbitrary resource bytes, installed as resource "BIN" 151
// through a resource module of the target's own, in a buffer of exactly their
// size. The first input byte chooses how the rest becomes the resource:
//   even: as it stands (scrambled bytes; the CRC almost never matches);
//   odd:  as a plain container, sealed with its CRC-32 trailer (zlib's) and
//         scrambled, so that the lengths and the copying-out are reached.
// Properties: valid exactly when the resource is at least 100 bytes, its CRC
// matches, its first length is not 0 and both images fit before the trailer;
// the images are the container's bytes; nothing is made from an invalid one;
// the version text is 128 characters and a NUL and stays the same buffer; the
// progress reports are as many as the package check promises, rising, below
// 100, valid or not.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "common/messages.h"
#include "fuzz/fuzz_check.h"
#include "package/download_file.h"
#include "package/package_check.h"
#include "package/package_scrambler.h"
#include "package/scramble_constants.h"
#include "platform/clock/virtual_clock.h"
#include "platform/res/byte_order.h"
#include "platform/res/resource.h"
#include "platform/win/win.h"

namespace {

using namespace norvane::package;
using namespace norvane::platform;
using Bytes = std::vector<std::uint8_t>;

class ProgressWindow : public WindowProcedure {
 public:
  LRESULT HandleMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == norvane::common::WMU_CHECK_PROGRESS) {
      FUZZ_CHECK(lParam == 0);
      percents.push_back(static_cast<unsigned>(wParam));
    }
    return 0;
  }
  std::vector<unsigned> percents;
};

// The byte-wise descrambling, written from the constants alone.
Bytes Descrambled(Bytes bytes) {
  const ScrambleConstants& c = kBuildScrambleConstants;
  std::uint8_t key = c.seed;
  unsigned rotation = c.rotationFirst;
  for (std::uint8_t& b : bytes) {
    b = static_cast<std::uint8_t>(RotateLeft(b, rotation) ^ key);
    key = NextKey(key, c);
    rotation = c.rotationNext;
  }
  return bytes;
}

void Seal(Bytes& container) {
  const std::size_t n = container.size();
  norvane::platform::WriteLe32(
      container.data() + n - 4,
      static_cast<std::uint32_t>(crc32(0, container.data(), static_cast<uInt>(n - 4))));
  PackageScrambler().Scramble(container.data(), n);
}

bool SameBytes(const DownLoadImage& image, const std::uint8_t* bytes, std::uint32_t size) {
  // The record is the padded copy; its size word (offset 108) is adjusted.
  if (image.GetLength() < size) return false;
  for (std::uint32_t i = 0; i < size; ++i) {
    if (size >= 112 && i >= 108 && i < 112) continue;
    if (image.GetData()[i] != bytes[i]) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto clock = std::make_shared<VirtualClock>();
  static ScopedClock installed(clock);
  if (size == 0) return 0;
  Bytes resource(data + 1, data + size);
  if ((data[0] & 1) != 0 && resource.size() >= 4) Seal(resource);

  // Exactly the resource's size, so that a read beyond it is caught.
  const std::size_t n = resource.size();
  auto held = std::make_unique<std::uint8_t[]>(n);
  if (n > 0) std::memcpy(held.get(), resource.data(), n);
  const ResourceEntry entry{0, "BIN", PACKAGE_RESOURCE_ID, nullptr, held.get(), n};
  const ResourceModule module{&entry, 1};
  ScopedResourceModule scoped(&module);

  ProgressWindow progress;
  const HWND window = CreateWindowHandle(&progress);
  DownLoadFile file(window, PACKAGE_RESOURCE_ID);
  DestroyWindow(window);
  FUZZ_CHECK(std::equal(resource.begin(), resource.end(), held.get()));

  // What the file must have made of it.
  bool valid = false;
  std::uint32_t length1 = 0, length2 = 0;
  const Bytes plain = Descrambled(resource);
  if (n >= kMinimumPackageSize) {
    const auto crc = static_cast<std::uint32_t>(crc32(0, plain.data(), static_cast<uInt>(n - 4)));
    length1 = norvane::platform::ReadLe32(plain.data());
    length2 = norvane::platform::ReadLe32(plain.data() + 4);
    valid = crc == norvane::platform::ReadLe32(plain.data() + n - 4) && length1 != 0 &&
            16 + std::uint64_t{length1} + length2 <= n - 4;

    const std::size_t step = n / 100;
    FUZZ_CHECK(progress.percents.size() == (n - 5) / step + 1);
    FUZZ_CHECK(progress.percents.front() == 0);
    for (std::size_t i = 0; i < progress.percents.size(); ++i) {
      FUZZ_CHECK(progress.percents[i] < 100);
      if (i > 0) FUZZ_CHECK(progress.percents[i] >= progress.percents[i - 1]);
    }
  } else {
    FUZZ_CHECK(progress.percents.empty());
  }
  FUZZ_CHECK(file.IsValid() == valid);

  const auto first = file.CreateFirstImage();
  const auto second = file.CreateSecondImage();
  if (!valid) {
    FUZZ_CHECK(!first && !second);
  } else {
    FUZZ_CHECK(first && SameBytes(*first, plain.data() + 16, length1));
    FUZZ_CHECK(!second == (length2 == 0));
    if (second) FUZZ_CHECK(SameBytes(*second, plain.data() + 16 + length1, length2));
  }

  const char* text = file.GetVersionText();
  FUZZ_CHECK(text != nullptr && text == file.GetVersionText());
  FUZZ_CHECK(text[kVersionTextLength] == '\0');
  if (valid && length2 >= std::uint64_t{kVersionTextOffset} + kVersionTextLength) {
    for (std::uint32_t i = 0; i < kVersionTextLength; ++i) FUZZ_CHECK(text[i] != '\0');
  } else {
    FUZZ_CHECK(text[0] == '\0');
  }
  return 0;
}
