// A package held by the test and installed as the program's resource "BIN"
// 151 for as long as the object lives. The bytes sit in a buffer of exactly
// their size, so that AddressSanitizer catches any read beyond them.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "package/download_file.h"
#include "platform/res/resource.h"

namespace norvane::test {

class InstalledPackage {
 public:
  explicit InstalledPackage(const std::vector<std::uint8_t>& bytes, const char* type = "BIN",
                            std::uint16_t id = package::PACKAGE_RESOURCE_ID)
      : bytes_(std::make_unique<std::uint8_t[]>(bytes.size())),
        entry_{0, type, id, nullptr, bytes_.get(), bytes.size()},
        module_{&entry_, 1},
        installed_(&module_) {
    if (!bytes.empty()) std::memcpy(bytes_.get(), bytes.data(), bytes.size());
  }

 private:
  std::unique_ptr<std::uint8_t[]> bytes_;
  platform::ResourceEntry entry_;
  platform::ResourceModule module_;
  platform::ScopedResourceModule installed_;
};

}  // namespace norvane::test
