/*
 * Turns rows of palette indexes into run-length pairs and back. The encoder cuts each row into
 * runs and literal stretches and closes it with an escape. The decoder moves a cursor by those
 * escapes and writes over whatever the caller's buffer already holds. Both refuse a size that is
 * not positive or a buffer smaller than width × height, the decoder with false and the encoder
 * with an empty vector.
 */
#include "platform/ui/rle8.h"

#include <cstddef>

namespace norvane::platform {
namespace {

// A count has to fit in one byte, so 300 equal pixels become runs of 255 and 45.
constexpr int kMaxRun = 255;

int RunAt(std::span<const BYTE> line, int at) {
  int run = 1;
  while (at + run < static_cast<int>(line.size()) && run < kMaxRun && line[at + run] == line[at]) {
    ++run;
  }
  return run;
}

}  // namespace

bool DecodeRle8(std::span<const BYTE> data, int width, int height, std::span<BYTE> pixels) {
  if (width <= 0 || height <= 0 ||
      pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    return false;
  }
  long x = 0;
  long y = 0;  // from the bottom
  // The cursor advances even when the write is dropped, so a run past the right edge is clipped
  // and does not wrap into the next line.
  auto put = [&](BYTE index) {
    if (x >= 0 && x < width && y >= 0 && y < height) {
      pixels[static_cast<std::size_t>(height - 1 - y) * width + x] = index;
    }
    ++x;
  };
  std::size_t pos = 0;
  while (pos < data.size()) {
    if (data.size() - pos < 2) return false;
    const BYTE count = data[pos];
    const BYTE value = data[pos + 1];
    pos += 2;
    if (count > 0) {
      for (int i = 0; i < count; ++i) put(value);
      continue;
    }
    switch (value) {
      case 0:
        x = 0;
        ++y;
        break;
      case 1:
        return true;
      case 2:
        if (data.size() - pos < 2) return false;
        x += data[pos];
        y += data[pos + 1];
        pos += 2;
        break;
      default: {
        if (data.size() - pos < value) return false;
        for (int i = 0; i < value; ++i) put(data[pos + i]);
        pos += value;
        if (value & 1) ++pos;  // the pad byte (may be missing at the very end)
        break;
      }
    }
  }
  return true;
}

std::vector<BYTE> EncodeRle8(std::span<const BYTE> pixels, int width, int height) {
  std::vector<BYTE> out;
  if (width <= 0 || height <= 0 ||
      pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    return out;
  }
  for (int row = height - 1; row >= 0; --row) {
    const std::span<const BYTE> line = pixels.subspan(static_cast<std::size_t>(row) * width, width);
    int i = 0;
    while (i < width) {
      const int run = RunAt(line, i);
      if (run >= 3) {
        out.push_back(static_cast<BYTE>(run));
        out.push_back(line[i]);
        i += run;
        continue;
      }
      // Gathers pixels until a run of three begins: 1 2 3 7 7 7 gives the literal 1 2 3 and then
      // the run 03 07.
      int j = i;
      while (j < width && j - i < kMaxRun && RunAt(line, j) < 3) ++j;
      const int n = j - i;
      // After a zero byte the values 0 to 2 are escapes, so one or two pixels go out as runs of
      // one instead.
      if (n >= 3) {
        out.push_back(0);
        out.push_back(static_cast<BYTE>(n));
        out.insert(out.end(), line.begin() + i, line.begin() + j);
        if (n & 1) out.push_back(0);
      } else {
        for (int k = i; k < j; ++k) {
          out.push_back(1);
          out.push_back(line[k]);
        }
      }
      i = j;
    }
    out.push_back(0);
    out.push_back(row == 0 ? 1 : 0);
  }
  return out;
}

}  // namespace norvane::platform
