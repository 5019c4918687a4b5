// The handset's flash memory as the simulated loader writes it, and the two
// sums that the handset's "sum" command reports over it. The package builder
// computes the expected sums with the same code, so a lost or corrupted block
// shows in the "sum" exchange as it would on the real handset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace norvane::sim {

inline constexpr std::uint32_t kFlashSize = 0x4000000;  // 64 MiB, erased to 0xFF
inline constexpr std::uint32_t kSumBEnd = 0x300000;     // "SUM: 0x00000000 : 0x00300000"
inline constexpr std::uint32_t kGapStart = 0x1000000;   // no flash from here ...
inline constexpr std::uint32_t kGapSize = 0xF00000;     // ... for 15 MiB
inline constexpr std::size_t kHeaderBlock = 128;        // payload of block 1
inline constexpr std::size_t kDataBlock = 1024;         // payload of every later block

class Flash {
 public:
  // Bytes outside the flash are dropped.
  void Write(std::uint32_t address, const std::uint8_t* data, std::size_t size);
  std::vector<std::uint8_t> Read(std::uint32_t address, std::size_t size) const;
  // 32-bit sum of the bytes in [begin, end).
  std::uint32_t Sum(std::uint32_t begin, std::uint32_t end) const;
  void Erase() { pages_.clear(); }

 private:
  static constexpr std::uint32_t kPage = 0x10000;
  struct Page {
    std::unique_ptr<std::uint8_t[]> bytes;
    // Of its bytes, taken when first asked for after a write: the loader
    // writes a page block by block, "sum" reads it whole once.
    mutable std::uint32_t sum = 0;
    mutable bool summed = false;
  };
  std::map<std::uint32_t, Page> pages_;
};

// Where the loader puts the data blocks of an image, read from its header
// block: images tagged "LOAD" go to address 0, the others to the header's
// address word (offset 100); images tagged neither "LOAD", "SHNF" nor "ARM…"
// are written whole, all others skip the flash gap as the sender does.
class LoaderCursor {
 public:
  explicit LoaderCursor(const std::uint8_t* header);  // the 128 header bytes

  // Stores one data block (1024 bytes) at the current position and moves on,
  // jumping over the gap when the block ended exactly at its start.
  void Store(Flash& flash, const std::uint8_t* block);

  std::uint32_t address() const {
    return base_ + static_cast<std::uint32_t>(offset_ - kHeaderBlock);
  }
  std::uint64_t offset() const { return offset_; }  // image bytes passed, the header included
  // The offset once the next data block is stored (past the gap it reaches).
  std::uint64_t OffsetAfterNext() const;

 private:
  std::uint32_t base_;
  bool noGapSkip_;
  std::uint64_t offset_ = kHeaderBlock;
};

// Stores a whole image (padded as it is transferred) as a complete, clean
// transfer leaves it in the flash.
void StoreImage(Flash& flash, const std::uint8_t* image, std::size_t length);

struct Sums {
  std::uint32_t a;  // "SH SUM": the whole flash
  std::uint32_t b;  // "SUM: 0x00000000 : 0x00300000"
};
Sums ComputeSums(const Flash& flash);

// Eight upper-case hexadecimal digits, as the handset prints a sum.
std::string FormatSum(std::uint32_t sum);

}  // namespace norvane::sim
