#include "package/package_check.h"

#include "package/crc32.h"
#include "package/package_descrambler.h"
#include "platform/res/byte_order.h"

namespace norvane::package {

bool DescrambleAndCheck(std::uint8_t* data, std::size_t size, const CheckProgress& progress,
                        const ScrambleConstants& constants) {
  if (data == nullptr || size < kMinimumPackageSize) return false;
  Crc32 crc(kCrc32Ieee);
  PackageDescrambler descrambler(constants);
  const std::size_t step = size / 100;
  const std::size_t end = size - 4;

  // The bytes between two reports are done as one block: it fits the cache,
  // so the CRC reads back what the descrambler has just written.
  std::size_t done = 0;
  for (std::size_t report = 0; report < end; report += step) {
    descrambler.Descramble(data + done, report + 1 - done);
    crc.Update(data + done, report + 1 - done);
    done = report + 1;
    if (progress) progress(static_cast<unsigned>(std::uint64_t{report} * 100 / size));
  }
  descrambler.Descramble(data + done, end - done);
  crc.Update(data + done, end - done);

  descrambler.Descramble(data + end, 4);
  return platform::ReadLe32(data + end) == crc.GetResult();
}

}  // namespace norvane::package
