/*
 * Parses a RIFF AVI held in memory into an AviClip and turns its frames into pictures.
 * ParseRle8Avi walks the nested lists with Chunks, which checks the bounds at each level, and
 * picks the first video stream that has an accepted format. That stream's number then selects the
 * frame chunks in the movi list. AviFrameDecoder runs the RLE8 data over one shared index buffer
 * and keeps each finished picture.
 */
#include "platform/ui/avi.h"
#include "platform/res/byte_order.h"

#include <algorithm>
#include <cstring>

#include "platform/ui/rle8.h"

namespace norvane::platform {
namespace {

constexpr std::uint32_t kBiRle8 = 1;

// Does not check the bounds: the caller must know that four bytes exist at `at`. Offsets recorded
// by Chunks meet this, since each has a full 8-byte header behind it.
bool Is(std::span<const BYTE> d, std::size_t at, const char* fourcc) {
  return std::memcmp(d.data() + at, fourcc, 4) == 0;
}

struct Chunk {
  // Relative to the body given to Chunks, so it must be used with that same span.
  std::size_t id;  // offset of the four-character code
  std::span<const BYTE> payload;
};

// The chunks of a list's body; false when one runs past the body.
bool Chunks(std::span<const BYTE> body, std::vector<Chunk>* out) {
  std::size_t pos = 0;
  // The condition guarantees that the subtraction of 8 below cannot wrap. Fewer than 8 bytes left
  // at the end are ignored.
  while (body.size() - pos >= 8) {
    const std::uint32_t size = ReadLe32(body.data() + pos + 4);
    if (size > body.size() - pos - 8) return false;
    out->push_back(Chunk{pos, body.subspan(pos + 8, size)});
    // Chunks are padded to an even length: a payload of 5 bytes advances by 8 + 5 + 1 = 14.
    pos += 8 + size + (size & 1);
    if (pos > body.size()) pos = body.size();  // a missing pad byte at the very end
  }
  return true;
}

// A true result also means that the payload holds the four-byte list type, so callers may skip it
// with subspan(4).
bool IsList(std::span<const BYTE> body, const Chunk& c, const char* type) {
  return Is(body, c.id, "LIST") && c.payload.size() >= 4 && Is(c.payload, 0, type);
}

struct Stream {
  bool video = false;
  std::uint32_t scale = 0;
  std::uint32_t rate = 0;
  bool format = false;
  int width = 0;
  int height = 0;
  std::vector<PaletteEntry> palette;
};

bool ParseFormat(std::span<const BYTE> f, Stream* s) {
  if (f.size() < 40) return false;
  const std::uint32_t headerSize = ReadLe32(f.data());
  const auto width = static_cast<std::int32_t>(ReadLe32(f.data() + 4));
  const auto height = static_cast<std::int32_t>(ReadLe32(f.data() + 8));
  const std::uint16_t bitCount = ReadLe16(f.data() + 14);
  const std::uint32_t compression = ReadLe32(f.data() + 16);
  std::uint32_t colors = ReadLe32(f.data() + 32);
  // Holding headerSize within the payload also keeps the subtraction in the palette count below
  // from wrapping.
  if (headerSize < 40 || headerSize > f.size() || bitCount != 8 || compression != kBiRle8) {
    return false;
  }
  if (width <= 0 || height <= 0 || width > kMaxAviSide || height > kMaxAviSide) return false;
  // A count of 0 stands for the full palette of an 8-bit image.
  if (colors == 0) colors = 256;
  if (colors > 256) return false;
  // A short palette is accepted: 104 bytes with a 40-byte header leave 64 / 4 = 16 entries,
  // whatever the header claims.
  colors = std::min<std::uint32_t>(colors, static_cast<std::uint32_t>((f.size() - headerSize) / 4));
  s->width = width;
  s->height = height;
  // All 256 entries exist, so a byte from the index buffer is in range without a check; entries
  // not in the file stay black.
  s->palette.assign(256, PaletteEntry{});
  for (std::uint32_t i = 0; i < colors; ++i) {
    const std::size_t q = headerSize + i * 4;  // RGBQUAD: blue, green, red, reserved
    s->palette[i] = PaletteEntry{f[q + 2], f[q + 1], f[q]};
  }
  s->format = true;
  return true;
}

bool ParseStreamList(std::span<const BYTE> body, Stream* s) {
  std::vector<Chunk> chunks;
  if (!Chunks(body, &chunks)) return false;
  for (const Chunk& c : chunks) {
    if (Is(body, c.id, "strh")) {
      if (c.payload.size() < 28) return false;
      s->video = Is(c.payload, 0, "vids");
      s->scale = ReadLe32(c.payload.data() + 20);
      // The format counts only after a header that marked the stream as video. Formats of other
      // streams are skipped, so an audio track does not make the parse fail.
      s->rate = ReadLe32(c.payload.data() + 24);
    } else if (Is(body, c.id, "strf") && s->video) {
      if (!ParseFormat(c.payload, s)) return false;
    }
  }
  return true;
}

// Appends the frames in file order, going down into "rec " lists. On failure the clip may already
// hold some frames, and the caller discards it.
bool CollectFrames(std::span<const BYTE> body, const char stream[2], AviClip* clip) {
  std::vector<Chunk> chunks;
  if (!Chunks(body, &chunks)) return false;
  for (const Chunk& c : chunks) {
    if (IsList(body, c, "rec ")) {
      if (!CollectFrames(c.payload.subspan(4), stream, clip)) return false;
    } else if (body[c.id] == stream[0] && body[c.id + 1] == stream[1] && body[c.id + 2] == 'd' &&
               (body[c.id + 3] == 'c' || body[c.id + 3] == 'b')) {
      clip->frames.emplace_back(c.payload.begin(), c.payload.end());
    }
  }
  return true;
}

}  // namespace

std::optional<AviClip> ParseRle8Avi(std::span<const BYTE> data) {
  if (data.size() < 12 || !Is(data, 0, "RIFF") || !Is(data, 8, "AVI ")) return std::nullopt;
  const std::uint32_t riffSize = ReadLe32(data.data() + 4);
  // The RIFF size includes the four bytes of "AVI ": in a file of 1000 bytes it is at most 992,
  // which gives a body of 988 bytes from offset 12. Bytes after the RIFF chunk are ignored.
  if (riffSize < 4 || riffSize > data.size() - 8) return std::nullopt;
  const std::span<const BYTE> body = data.subspan(12, riffSize - 4);
  std::vector<Chunk> top;
  if (!Chunks(body, &top)) return std::nullopt;

  AviClip clip;
  std::uint32_t microSecPerFrame = 0;
  int videoStream = -1;
  Stream video;
  std::span<const BYTE> movi;
  bool haveMovi = false;
  for (const Chunk& c : top) {
    if (IsList(body, c, "hdrl")) {
      const std::span<const BYTE> hdrl = c.payload.subspan(4);
      std::vector<Chunk> headers;
      if (!Chunks(hdrl, &headers)) return std::nullopt;
      int streamIndex = 0;
      for (const Chunk& h : headers) {
        if (Is(hdrl, h.id, "avih")) {
          if (h.payload.size() < 4) return std::nullopt;
          microSecPerFrame = ReadLe32(h.payload.data());
        } else if (IsList(hdrl, h, "strl")) {
          Stream s;
          if (!ParseStreamList(h.payload.subspan(4), &s)) return std::nullopt;
          if (s.video && s.format && videoStream < 0) {
            videoStream = streamIndex;
            video = std::move(s);
          }
          // Counts streams of every kind, because the frame chunk ids do: with audio first and
          // video second, the frames are "01dc".
          ++streamIndex;
        }
      }
    } else if (IsList(body, c, "movi")) {
      // Only remembered here; the frames are collected after the loop, so the headers need not
      // come before the movi list.
      movi = c.payload.subspan(4);
      haveMovi = true;
    }
  }
  // The chunk id has two decimal digits for the stream, hence the limit of 99.
  if (videoStream < 0 || videoStream > 99 || !haveMovi) return std::nullopt;
  const char stream[2] = {static_cast<char>('0' + videoStream / 10),
                          static_cast<char>('0' + videoStream % 10)};
  if (!CollectFrames(movi, stream, &clip) || clip.frames.empty()) return std::nullopt;

  // Scale 1 and rate 15 give 1000000 / 15 = 66666 microseconds. The product is taken in 64 bits
  // because it can exceed 32.
  if (microSecPerFrame == 0 && video.rate != 0) {
    microSecPerFrame =
        static_cast<std::uint32_t>(static_cast<std::uint64_t>(video.scale) * 1000000 / video.rate);
  }
  if (microSecPerFrame == 0) return std::nullopt;
  clip.width = video.width;
  clip.height = video.height;
  clip.microSecPerFrame = microSecPerFrame;
  clip.palette = std::move(video.palette);
  return clip;
}

// The clip is not copied and must outlive the decoder. It must have at least one frame, as
// ParseRle8Avi ensures, or the clamp in Frame has no valid range.
AviFrameDecoder::AviFrameDecoder(const AviClip* clip)
    : clip_(clip),
      indexes_(static_cast<std::size_t>(clip->width) * clip->height, 0),
      pictures_(clip->frames.size()) {}

const Surface& AviFrameDecoder::Frame(int index) {
  const int last = static_cast<int>(clip_->frames.size()) - 1;
  index = std::clamp(index, 0, last);
  Surface& picture = pictures_[static_cast<std::size_t>(index)];
  // A picture already made returns at once and leaves indexes_ and decoded_ alone, so Indexes()
  // may then belong to another frame.
  if (picture.width() > 0) return picture;
  // Frames are deltas of the one before: decode from the start when going back.
  if (index < decoded_) {
    std::fill(indexes_.begin(), indexes_.end(), BYTE{0});
    decoded_ = -1;
  }
  // Frames passed on the way update only the indexes. After a jump from 0 to 5, a request for 2
  // finds no picture and decodes 0 to 2 again.
  while (decoded_ < index) {
    ++decoded_;
    // A damaged frame shows as far as it decoded; the clip goes on.
    DecodeRle8(clip_->frames[decoded_], clip_->width, clip_->height, indexes_);
  }
  picture = Surface(clip_->width, clip_->height);
  for (int y = 0; y < clip_->height; ++y) {
    for (int x = 0; x < clip_->width; ++x) {
      const PaletteEntry& p =
          clip_->palette[indexes_[static_cast<std::size_t>(y) * clip_->width + x]];
      picture.SetPixel(x, y, RGB(p.red, p.green, p.blue));
    }
  }
  return picture;
}

}  // namespace norvane::platform
