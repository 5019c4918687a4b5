// The standard CRC-32 (IEEE 802.3, zlib's) over a block, fast: folding with
// carry-less multiplication (PCLMULQDQ) where the processor has it, checked
// at run time, and slicing by eight tables otherwise. Both work on the
// reflected register without its final XOR, as Crc32 keeps it, and give the
// same result as the byte-wise table.
#pragma once

#include <cstddef>
#include <cstdint>

namespace norvane::package {

// The register after `data`, given the register before it.
std::uint32_t Crc32IeeeUpdate(std::uint32_t reg, const std::uint8_t* data, std::size_t size);

// The two computations, for tests and benchmarks that want one of them.
std::uint32_t Crc32IeeeUpdateTables(std::uint32_t reg, const std::uint8_t* data, std::size_t size);
bool Crc32IeeeFoldingAvailable();
// Only where Crc32IeeeFoldingAvailable() is true.
std::uint32_t Crc32IeeeUpdateFolding(std::uint32_t reg, const std::uint8_t* data, std::size_t size);

}  // namespace norvane::package
