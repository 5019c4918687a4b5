// The standard CRC-32 (IEEE 802.3, zlib's) over a block, fast. Three engines
// give the same result as the byte-wise table: slicing by eight tables
// everywhere, folding with carry-less multiplication (PCLMULQDQ, 64 bytes a
// step) and the same four times as wide (VPCLMULQDQ on AVX-512, 256 bytes a
// step), the last two where the processor has them (checked at run time).
// All work on the reflected register without its final XOR, as Crc32 keeps it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace norvane::package {

// The register after `data`, given the register before it, by the fastest
// engine that this processor has.
std::uint32_t Crc32IeeeUpdate(std::uint32_t reg, const std::uint8_t* data, std::size_t size);

enum class Crc32IeeeEngine { kTables, kFolding, kWideFolding };

bool Crc32IeeeEngineAvailable(Crc32IeeeEngine engine);

// With one engine, for tests and benchmarks; only where it is available.
std::uint32_t Crc32IeeeUpdateWith(Crc32IeeeEngine engine, std::uint32_t reg,
                                  const std::uint8_t* data, std::size_t size);

// The engines themselves.
std::uint32_t Crc32IeeeUpdateTables(std::uint32_t reg, const std::uint8_t* data, std::size_t size);
std::uint32_t Crc32IeeeUpdateFolding(std::uint32_t reg, const std::uint8_t* data, std::size_t size);
std::uint32_t Crc32IeeeUpdateWideFolding(std::uint32_t reg, const std::uint8_t* data,
                                         std::size_t size);
bool Crc32IeeeFoldingAvailable();
bool Crc32IeeeWideFoldingAvailable();

}  // namespace norvane::package
