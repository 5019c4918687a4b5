// One image of the package made ready for transfer: a private copy padded to
// whole transfer blocks, its kind (which decides the download procedure) and
// the address word of its header.
#pragma once

#include <cstdint>
#include <memory>

#include "common/result_code.h"

namespace norvane::package {

inline constexpr std::int32_t IMAGE_KIND_ARM = 0;      // tag begins with "ARM"
inline constexpr std::int32_t IMAGE_KIND_OTHER = 1;    // any other tag, "SHNF" among them
inline constexpr std::int32_t IMAGE_KIND_LOAD = 2;     // tag "LOAD"
inline constexpr std::int32_t IMAGE_KIND_UNKNOWN = 3;  // no identification text

class DownLoadImage {
 public:
  DownLoadImage() = default;
  DownLoadImage(const DownLoadImage&) = delete;
  DownLoadImage& operator=(const DownLoadImage&) = delete;

  // Replaces the contents with a padded copy of `bytes` (which stay as they
  // are) and reads its header. On a failed allocation the record has no data
  // and result() is RESULT_OUT_OF_MEMORY. An image too short for its header
  // is copied but stays IMAGE_KIND_UNKNOWN.
  void SetData(const std::uint8_t* bytes, std::uint32_t size);

  const std::uint8_t* GetData() const { return data.get(); }
  std::uint32_t GetLength() const { return length; }
  std::int32_t GetKind() const { return kind; }
  common::ResultCode GetResult() const { return result; }

  bool IsArmKind() const { return kind == IMAGE_KIND_ARM; }
  bool IsOtherKind() const { return kind == IMAGE_KIND_OTHER; }
  bool IsLoadKind() const { return kind == IMAGE_KIND_LOAD; }
  // An identified image whose tag is neither "LOAD", "SHNF" nor "ARM…".
  bool IsOtherKindNotShnf() const { return kind == IMAGE_KIND_OTHER && notShnf; }
  std::uint32_t GetAddressBase() const { return addressBase; }

  // Frees the copy; the record is left without data.
  void ReleaseData();

 private:
  std::unique_ptr<std::uint8_t[]> data;
  std::uint32_t length = 0;
  std::int32_t kind = IMAGE_KIND_UNKNOWN;
  common::ResultCode result = common::RESULT_OK;
  bool notShnf = false;
  std::uint32_t addressBase = 0;
};

}  // namespace norvane::package
