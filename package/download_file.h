// The firmware package built into the program: loaded from resource "BIN"
// PACKAGE_RESOURCE_ID, descrambled, checked against its CRC-32 trailer and
// split into its two images. Construction does all the work and, paced,
// reports its progress to a window meanwhile, pausing at each report and
// pumping the thread's message queue, so the caller must be ready for its
// window procedures to run inside it. Unpaced, the same check runs straight
// through, with no report, no pause and no message pumped: for reading the
// package's version text where no page shows the check (the support log's
// header, --version).
#pragma once

#include <cstdint>
#include <memory>

#include "package/download_image.h"
#include "platform/win/types.h"

namespace norvane::package {

inline constexpr std::uint16_t PACKAGE_RESOURCE_ID = 151;

// Where the package's version text lies in its second image, and its length.
inline constexpr std::uint32_t kVersionTextOffset = 0xFC0000;
inline constexpr std::uint32_t kVersionTextLength = 128;

enum class CheckPace { kPaced, kUnpaced };

class DownLoadFile {
 public:
  // `window` receives WMU_CHECK_PROGRESS (0 to 99), when paced, and is not
  // owned.
  DownLoadFile(platform::HWND window, std::uint16_t resourceId, CheckPace pace = CheckPace::kPaced);
  DownLoadFile(const DownLoadFile&) = delete;
  DownLoadFile& operator=(const DownLoadFile&) = delete;

  // Found, copied, CRC matched, a first image present, and lengths that fit.
  bool IsValid() const { return valid; }

  // New records owned by the caller, or none when there is no such image.
  std::unique_ptr<DownLoadImage> CreateFirstImage() const;
  std::unique_ptr<DownLoadImage> CreateSecondImage() const;

  // 128 characters and a NUL, made on the first call and kept: the text at
  // kVersionTextOffset of the second image with NULs turned into spaces, or
  // empty when there is no second image or it is too short to hold the text.
  const char* GetVersionText();

 private:
  void Load(std::uint16_t resourceId, CheckPace pace);
  void ReportProgress(unsigned percent);

  // The descrambled package; the images are the parts of it that follow
  // its header, so that they are not copied once more before each
  // DownLoadImage takes its own padded copy.
  std::unique_ptr<std::uint8_t[]> contents;
  const std::uint8_t* image1 = nullptr;
  std::uint32_t image1Length = 0;
  const std::uint8_t* image2 = nullptr;
  std::uint32_t image2Length = 0;
  std::unique_ptr<char[]> versionText;
  std::uint32_t versionTextLength = 0;
  bool valid = false;
  platform::HWND window = nullptr;
};

}  // namespace norvane::package
