/*
 * Keeps the flash as a sparse map of 64 KiB pages keyed by their start address, where an absent
 * page stands for erased bytes. Write creates pages; Read and Sum supply 0xFF for the absent ones.
 * LoaderCursor turns a position in the image into a flash address, StoreImage drives it over a
 * whole image, and ComputeSums runs Sum over the two reported ranges. Sum caches page sums even on
 * a const Flash, so calls from several threads need a lock outside.
 */
#include "sim/flash.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace norvane::sim {
namespace {

// Sixteen bytes at a time where the processor can add them up in one
// instruction: "sum" reads every written page.
std::uint32_t SumBytes(const std::uint8_t* bytes, std::size_t size) {
  std::uint64_t sum = 0;
  std::size_t i = 0;
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128();
  __m128i lanes = zero;
  for (; i + 16 <= size; i += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    // Against zero, the instruction adds each half's eight bytes into its own 64-bit lane, so no
    // carry is lost: sixteen bytes of 0xFF add 2040 to each lane.
    lanes = _mm_add_epi64(lanes, _mm_sad_epu8(chunk, zero));
  }
  sum = static_cast<std::uint64_t>(_mm_cvtsi128_si64(lanes)) +
        static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(lanes, lanes)));
#endif
  // Takes the last bytes short of sixteen, or the whole run without SSE2.
  for (; i < size; ++i) sum += bytes[i];
  return static_cast<std::uint32_t>(sum);
}

}  // namespace

void Flash::Write(std::uint32_t address, const std::uint8_t* data, std::size_t size) {
  while (size > 0 && address < kFlashSize) {
    const std::uint32_t page = address / kPage * kPage;
    Page& p = pages_[page];
    if (!p.bytes) {
      p.bytes = std::make_unique_for_overwrite<std::uint8_t[]>(kPage);
      // The write may cover only part of the page, and the rest must read as erased.
      std::memset(p.bytes.get(), 0xFF, kPage);
    }
    p.summed = false;
    // Stops at the page's end: 1024 bytes at 0xFE00 go as 512 into page 0 and 512 into page
    // 0x10000.
    const std::size_t n = std::min<std::size_t>(size, page + kPage - address);
    std::memcpy(p.bytes.get() + (address - page), data, n);
    address += static_cast<std::uint32_t>(n);
    data += n;
    size -= n;
  }
}

std::vector<std::uint8_t> Flash::Read(std::uint32_t address, std::size_t size) const {
  std::vector<std::uint8_t> out(size, 0xFF);
  for (std::size_t i = 0; i < size;) {
    // In 64 bits, so an address near 4 GiB cannot wrap round to the start of the flash.
    const std::uint64_t a = std::uint64_t{address} + i;
    if (a >= kFlashSize) break;
    const std::uint32_t page = static_cast<std::uint32_t>(a / kPage * kPage);
    const std::size_t n = std::min<std::size_t>(size - i, page + kPage - a);
    if (auto it = pages_.find(page); it != pages_.end()) {
      std::memcpy(out.data() + i, it->second.bytes.get() + (a - page), n);
    }
    i += n;
  }
  return out;
}

std::uint32_t Flash::Sum(std::uint32_t begin, std::uint32_t end) const {
  end = std::min(end, kFlashSize);
  if (begin >= end) return 0;
  // Erased bytes count as 0xFF; a written page inside the range by its sum
  // (kept until the next write to it), one at an end of it byte by byte.
  std::uint64_t erased = end - begin;
  std::uint32_t sum = 0;
  // Starting from begin's own page start keeps the page that begin falls in the middle of.
  for (auto it = pages_.lower_bound(begin / kPage * kPage); it != pages_.end() && it->first < end;
       ++it) {
    const std::uint32_t from = std::max(begin, it->first);
    const std::uint32_t to = std::min(end, it->first + kPage);
    const Page& p = it->second;
    if (to - from == kPage) {
      if (!p.summed) {
        p.sum = SumBytes(p.bytes.get(), kPage);
        p.summed = true;
      }
      sum += p.sum;
    } else {
      sum += SumBytes(p.bytes.get() + (from - it->first), to - from);
    }
    erased -= to - from;
  }
  // The product is cut to 32 bits like the sum: an empty flash gives 0x4000000 * 0xFF =
  // 0x3FC000000, so 0xFC000000.
  return sum + static_cast<std::uint32_t>(erased * 0xFF);
}

LoaderCursor::LoaderCursor(const std::uint8_t* header) {
  const bool load = std::memcmp(header + 92, "LOAD", 4) == 0;
  const bool shnf = std::memcmp(header + 92, "SHNF", 4) == 0;
  const bool arm = std::memcmp(header + 92, "ARM", 3) == 0;
  base_ = 0;
  if (!load) {
    base_ = static_cast<std::uint32_t>(header[100]) | static_cast<std::uint32_t>(header[101]) << 8 |
            static_cast<std::uint32_t>(header[102]) << 16 |
            static_cast<std::uint32_t>(header[103]) << 24;
  }
  noGapSkip_ = !(load || shnf || arm);
}

void LoaderCursor::Store(Flash& flash, const std::uint8_t* block) {
  flash.Write(address(), block, kDataBlock);
  offset_ = OffsetAfterNext();
}

std::uint64_t LoaderCursor::OffsetAfterNext() const {
  std::uint64_t next = offset_ + kDataBlock;
  // The offset jumps along with the address, so the image's own bytes for the gap are passed over.
  // With base 0, the block at 0xFFFC00 ends at 0x1000000 and the next one goes to 0x1F00000.
  if (!noGapSkip_ && std::uint64_t{base_} + next - kHeaderBlock == kGapStart) next += kGapSize;
  return next;
}

void StoreImage(Flash& flash, const std::uint8_t* image, std::size_t length) {
  if (length < kHeaderBlock) return;
  LoaderCursor cursor(image);
  while (cursor.offset() + kDataBlock <= length) cursor.Store(flash, image + cursor.offset());
}

Sums ComputeSums(const Flash& flash) {
  return Sums{flash.Sum(0, kFlashSize), flash.Sum(0, kSumBEnd)};
}

std::string FormatSum(std::uint32_t sum) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", sum);
  return text;
}

}  // namespace norvane::sim
