// The host's side of the wire, built here from the protocol itself so that the
// handset's checks are tested against an independent picture of the frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace norvane::sim::test {

using Bytes = std::vector<std::uint8_t>;

// What the loader answers a frame with.
inline constexpr std::uint8_t kAck = 0x06, kNak = 0x15, kCan = 0x18;

// Whether a text (an answer on the command line, a report) holds `part`.
inline bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

inline Bytes ToBytes(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

// 0x01, n, 255-n, payload padded with 0x1B to 1024, sum of the 1024 bytes.
inline Bytes BlockFrame(std::uint8_t number, const std::uint8_t* payload, std::size_t size) {
  Bytes frame = {0x01, number, static_cast<std::uint8_t>(255 - number)};
  std::uint8_t sum = 0;
  for (std::size_t i = 0; i < 1024; ++i) {
    const std::uint8_t b = i < size ? payload[i] : 0x1B;
    frame.push_back(b);
    sum = static_cast<std::uint8_t>(sum + b);
  }
  frame.push_back(sum);
  return frame;
}

inline Bytes BlockFrame(std::uint8_t number, const Bytes& payload) {
  return BlockFrame(number, payload.data(), payload.size());
}

inline const std::string kId = "Personal Station HV82TL For Personal Handy Phone System.";

// The 128-byte command header the host sends for "VER"/"Complete" and "SH"/"RST".
inline Bytes CommandHeaderBytes(const std::string& tag, const std::string& word) {
  std::string h(128, ' ');
  h.replace(0, kId.size(), kId);
  h.replace(64, 13, "Version 00.01");
  h.replace(92, tag.size(), tag);
  h.replace(96, 4, "SADR");
  h.replace(100, 4, std::string(4, '\0'));
  h.replace(104, 4, "EADR");
  h.replace(108, 4, std::string(4, '\0'));
  h.replace(112, word.size(), word);
  h[112 + word.size()] = '\0';
  return ToBytes(h);
}

inline void PutLe32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// An image of 128 header bytes and `blocks` data blocks of 1024 bytes whose
// bytes follow from `seed`, tagged `tag` and addressed at `address`.
inline Bytes MakeImage(const std::string& tag, std::uint32_t address, std::size_t blocks,
                       std::uint32_t seed = 1) {
  Bytes image(128 + blocks * 1024);
  std::uint32_t x = seed * 2654435761u + 12345u;
  for (std::size_t i = 128; i < image.size(); ++i) {
    x = x * 1103515245u + 12345u;
    image[i] = static_cast<std::uint8_t>(x >> 16);
  }
  for (std::size_t i = 0; i < 128; ++i) image[i] = ' ';
  for (std::size_t i = 0; i < kId.size(); ++i) image[i] = static_cast<std::uint8_t>(kId[i]);
  for (std::size_t i = 0; i < 4; ++i) image[92 + i] = static_cast<std::uint8_t>(tag[i]);
  PutLe32(image, 100, address);
  PutLe32(image, 108, static_cast<std::uint32_t>(image.size()));
  return image;
}

// What the loader's answer looks like to the host: NUL as a space, the
// control bytes 0x01, 0x04, 0x06, 0x15 and 0x18 dropped.
inline std::string CleanAnswer(const Bytes& raw) {
  std::string out;
  for (std::uint8_t b : raw) {
    if (b == 0x01 || b == 0x04 || b == 0x06 || b == 0x15 || b == 0x18) continue;
    out.push_back(b == 0 ? ' ' : static_cast<char>(b));
  }
  return out;
}

}  // namespace norvane::sim::test
