#include "link/secret_mask.h"

#include <algorithm>
#include <cstring>

#include "norvane/settings.h"

namespace norvane::link {

SecretMask::SecretMask(std::vector<std::string_view> codes) : codes_(std::move(codes)) {
  std::erase_if(codes_, [](std::string_view c) { return c.size() < 2; });
  for (std::string_view c : codes_) longest_ = std::max(longest_, c.size());
}

SecretMask SecretMask::ForBuildCodes() {
  return SecretMask({std::string_view(settings::kAccessCode, settings::kAccessCodeLength),
                     std::string_view(settings::kShipmentCode, settings::kShipmentCodeLength)});
}

void SecretMask::Apply(const std::uint8_t* chunk, std::size_t size, std::uint8_t* shown,
                       std::size_t shownSize) {
  if (longest_ == 0 || chunk == nullptr) return;
  const std::size_t keep = longest_ - 1;
  shownSize = std::min(shownSize, size);
  // The carried end of the stream, then the chunk as far as a code that
  // starts in the shown part can reach.
  const std::size_t look = std::min(size, shownSize + keep);
  window_.assign(carry_.begin(), carry_.end());
  window_.insert(window_.end(), chunk, chunk + look);
  const std::size_t offset = carry_.size();
  auto mask = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = std::max(from, offset); i < std::min(to, offset + shownSize); ++i) {
      shown[i - offset] = '*';
    }
  };
  auto matches = [&](std::size_t at, std::string_view text) {
    return std::memcmp(window_.data() + at, text.data(), text.size()) == 0;
  };
  for (std::string_view code : codes_) {
    for (std::size_t start = 0; start + code.size() <= window_.size(); ++start) {
      if (matches(start, code)) mask(start, start + code.size());
    }
    // The chunk ends in the beginning of the code: the rest may follow in
    // the next chunk, so these bytes are masked now.
    if (look == size) {
      for (std::size_t l = 2; l < code.size() && l <= window_.size(); ++l) {
        if (matches(window_.size() - l, code.substr(0, l))) {
          mask(window_.size() - l, window_.size());
        }
      }
    }
  }
  if (size >= keep) {
    carry_.assign(chunk + size - keep, chunk + size);
  } else {
    carry_.insert(carry_.end(), chunk, chunk + size);
    if (carry_.size() > keep) {
      carry_.erase(carry_.begin(), carry_.end() - static_cast<std::ptrdiff_t>(keep));
    }
  }
}

}  // namespace norvane::link
