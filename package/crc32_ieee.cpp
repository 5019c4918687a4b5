/*
 * Advances a CRC-32 register over a block, by the table engine here or by a folding engine reached
 * through a common dispatcher. Crc32IeeeUpdate picks the widest available engine once and uses it
 * for every later call. The tables are computed at compile time, so no call has to come first to
 * set them up.
 */
#include "package/crc32_ieee.h"

#include <array>

#include "platform/res/byte_order.h"

namespace norvane::package {
namespace {

// The polynomial 0x04C11DB7 with its 32 bits in reverse order, for a register that shifts right.
constexpr std::uint32_t kReflectedPolynomial = 0xEDB88320;

using Tables = std::array<std::array<std::uint32_t, 256>, 8>;

// tables[0] is the byte-wise table; tables[k] advances a byte by k more zero
// bytes, so that eight bytes are folded in with eight independent look-ups.
constexpr Tables MakeTables() {
  Tables t{};
  for (std::uint32_t b = 0; b < 256; ++b) {
    std::uint32_t r = b;
    for (int bit = 0; bit < 8; ++bit) r = (r & 1) ? (r >> 1) ^ kReflectedPolynomial : r >> 1;
    t[0][b] = r;
  }
  for (int k = 1; k < 8; ++k) {
    // One more zero byte is one byte-wise step with input 0: shift the low byte out and XOR in its
    // table entry.
    for (std::uint32_t b = 0; b < 256; ++b) t[k][b] = (t[k - 1][b] >> 8) ^ t[0][t[k - 1][b] & 0xFF];
  }
  return t;
}

constexpr Tables kTables = MakeTables();

}  // namespace

std::uint32_t Crc32IeeeUpdateTables(std::uint32_t reg, const std::uint8_t* data, std::size_t size) {
  const auto& t = kTables;
  while (size >= 8) {
    // The register overlaps just the first four bytes. data[0] has seven bytes after it in this
    // step, hence t[7]; data[7] has none, hence t[0].
    const std::uint32_t one = platform::ReadLe32(data) ^ reg;
    const std::uint32_t two = platform::ReadLe32(data + 4);
    reg = t[7][one & 0xFF] ^ t[6][(one >> 8) & 0xFF] ^ t[5][(one >> 16) & 0xFF] ^ t[4][one >> 24] ^
          t[3][two & 0xFF] ^ t[2][(two >> 8) & 0xFF] ^ t[1][(two >> 16) & 0xFF] ^ t[0][two >> 24];
    data += 8;
    size -= 8;
  }
  while (size-- > 0) reg = (reg >> 8) ^ t[0][(reg ^ *data++) & 0xFF];
  return reg;
}

bool Crc32IeeeEngineAvailable(Crc32IeeeEngine engine) {
  switch (engine) {
    case Crc32IeeeEngine::kTables:
      return true;
    case Crc32IeeeEngine::kFolding:
      return Crc32IeeeFoldingAvailable();
    case Crc32IeeeEngine::kWideFolding:
      return Crc32IeeeWideFoldingAvailable();
  }
  return false;
}

std::uint32_t Crc32IeeeUpdateWith(Crc32IeeeEngine engine, std::uint32_t reg,
                                  const std::uint8_t* data, std::size_t size) {
  switch (engine) {
    case Crc32IeeeEngine::kFolding:
      return Crc32IeeeUpdateFolding(reg, data, size);
    case Crc32IeeeEngine::kWideFolding:
      return Crc32IeeeUpdateWideFolding(reg, data, size);
    case Crc32IeeeEngine::kTables:
      break;
  }
  return Crc32IeeeUpdateTables(reg, data, size);
}

std::uint32_t Crc32IeeeUpdate(std::uint32_t reg, const std::uint8_t* data, std::size_t size) {
  // A function-local static is initialised once, even when several threads make the first call
  // together.
  static const Crc32IeeeEngine fastest = Crc32IeeeWideFoldingAvailable()
                                             ? Crc32IeeeEngine::kWideFolding
                                         : Crc32IeeeFoldingAvailable() ? Crc32IeeeEngine::kFolding
                                                                       : Crc32IeeeEngine::kTables;
  return Crc32IeeeUpdateWith(fastest, reg, data, size);
}

}  // namespace norvane::package
