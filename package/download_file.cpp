/*
 * Turns the scrambled resource into two checked images. Load copies the resource, has
 * DescrambleAndCheck restore and verify the copy in place, then points image1 and image2 into it.
 * The members are set only after the last check has passed, so a failure at any step leaves the
 * object invalid, with null image pointers that make the Create methods return nothing.
 */
#include "package/download_file.h"

#include <cstring>
#include <new>

#include "common/messages.h"
#include "package/package_check.h"
#include "platform/clock/clock.h"
#include "platform/mem/huge_pages.h"
#include "platform/res/byte_order.h"
#include "platform/res/resource.h"
#include "platform/win/win.h"

namespace norvane::package {
namespace {

// The first eight bytes hold the two image lengths; the first image starts after all 16.
constexpr std::size_t kContainerHeaderSize = 16;
constexpr std::size_t kTrailerSize = 4;
constexpr std::uint32_t kProgressPause = 10;  // ms at each report

std::unique_ptr<DownLoadImage> MakeImage(const std::uint8_t* bytes, std::uint32_t size) {
  if (bytes == nullptr) return nullptr;
  auto image = std::make_unique<DownLoadImage>();
  image->SetData(bytes, size);
  return image;
}

}  // namespace

DownLoadFile::DownLoadFile(platform::HWND w, std::uint16_t resourceId, CheckPace pace) : window(w) {
  Load(resourceId, pace);
}

void DownLoadFile::Load(std::uint16_t resourceId, CheckPace pace) {
  using namespace platform;
  const HMODULE self = GetModuleHandle(nullptr);
  const HRSRC resource = FindResource(self, MAKEINTRESOURCE(resourceId), "BIN");
  const std::size_t size = SizeofResource(self, resource);
  const auto* bytes = static_cast<const std::uint8_t*>(LockResource(LoadResource(self, resource)));
  if (bytes == nullptr || size < kMinimumPackageSize) return;

  // Descrambling writes in place, so it needs a copy of the resource.
  std::unique_ptr<std::uint8_t[]> work(new (std::nothrow) std::uint8_t[size]);
  if (!work) return;
  platform::AdviseHugePages(work.get(), size);
  std::memcpy(work.get(), bytes, size);

  CheckProgress progress;
  // Left empty when unpaced, which DescrambleAndCheck tests before each call.
  if (pace == CheckPace::kPaced) progress = [this](unsigned percent) { ReportProgress(percent); };
  if (!DescrambleAndCheck(work.get(), size, progress)) return;
  const std::uint32_t length1 = platform::ReadLe32(work.get());
  const std::uint32_t length2 = platform::ReadLe32(work.get() + 4);
  if (length1 == 0) return;
  // Lengths the CRC vouches for may still not fit the container.
  if (kContainerHeaderSize + std::uint64_t{length1} + length2 > size - kTrailerSize) return;

  // Moving the pointer hands over the same bytes, so the image pointers stay good as long as
  // contents does.
  contents = std::move(work);
  image1 = contents.get() + kContainerHeaderSize;
  image1Length = length1;
  if (length2 != 0) {
    image2 = image1 + length1;
    image2Length = length2;
  }
  valid = true;
}

// SendMessage returns only once the window has handled the report. At 10 ms each, a hundred
// reports add about a second to the check.
void DownLoadFile::ReportProgress(unsigned percent) {
  using namespace platform;
  SendMessage(window, common::WMU_CHECK_PROGRESS, percent, 0);
  Sleep(kProgressPause);
  PumpMessages();
}

std::unique_ptr<DownLoadImage> DownLoadFile::CreateFirstImage() const {
  return MakeImage(image1, image1Length);
}

std::unique_ptr<DownLoadImage> DownLoadFile::CreateSecondImage() const {
  return MakeImage(image2, image2Length);
}

const char* DownLoadFile::GetVersionText() {
  // An empty text is kept as well; only a failed allocation is tried again on the next call.
  if (!versionText) {
    versionText.reset(new (std::nothrow) char[kVersionTextLength + 1]);
    if (!versionText) return "";
    std::memset(versionText.get(), 0, kVersionTextLength + 1);
    // The second image must have at least 0xFC0080 bytes (0xFC0000 + 128).
    if (image2 && image2Length >= std::uint64_t{kVersionTextOffset} + kVersionTextLength) {
      for (std::uint32_t i = 0; i < kVersionTextLength; ++i) {
        const auto c = static_cast<char>(image2[kVersionTextOffset + i]);
        // A NUL inside the text would end it early for the reader. The closing NUL comes from the
        // memset.
        versionText[i] = c == '\0' ? ' ' : c;
      }
      versionTextLength = kVersionTextLength;
    }
  }
  return versionText.get();
}

}  // namespace norvane::package
