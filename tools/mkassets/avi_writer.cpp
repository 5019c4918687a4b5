/*
 * Builds a complete RLE8 AVI in memory. Both public functions end in WriteAvi, which lays out the
 * headers, then the frame chunks, then the index, through a Riff that appends to one byte vector.
 * Chunk sizes are unknown when a chunk starts, so Begin leaves a gap and End fills it in; chunks
 * must therefore be ended innermost first. The frame offsets noted while the movi list is written
 * are what the index later repeats.
 */
#include "tools/mkassets/avi_writer.h"

#include <algorithm>
#include <cstring>

#include "platform/ui/rle8.h"

namespace norvane::tools {
namespace {

using namespace platform;

class Riff {
 public:
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<BYTE>(v >> (8 * i)));
  }
  void U16(std::uint16_t v) {
    out_.push_back(static_cast<BYTE>(v));
    out_.push_back(static_cast<BYTE>(v >> 8));
  }
  void FourCC(const char* id) { out_.insert(out_.end(), id, id + 4); }
  void Bytes(const std::vector<BYTE>& b) { out_.insert(out_.end(), b.begin(), b.end()); }

  // Starts a chunk (or, with `listType`, a list) and returns where its size goes.
  std::size_t Begin(const char* id, const char* listType = nullptr) {
    FourCC(id);
    const std::size_t at = out_.size();
    U32(0);
    if (listType != nullptr) FourCC(listType);
    return at;
  }
  // The size leaves out the chunk's id and the size field itself. RIFF chunks start on even
  // offsets, so odd data gets a zero byte that this size doesn't count but the enclosing list's
  // does: 5 bytes of data record size 5 and occupy 6.
  void End(std::size_t sizeAt) {
    const auto size = static_cast<std::uint32_t>(out_.size() - sizeAt - 4);
    for (int i = 0; i < 4; ++i) out_[sizeAt + i] = static_cast<BYTE>(size >> (8 * i));
    if (size & 1) out_.push_back(0);
  }
  std::size_t size() const { return out_.size(); }
  std::vector<BYTE> Take() { return std::move(out_); }

 private:
  std::vector<BYTE> out_;
};

// The two flags share a value but belong to different fields: this one to the main header, the
// next to each index entry.
constexpr std::uint32_t kHasIndex = 0x10;
constexpr std::uint32_t kKeyFrame = 0x10;

std::vector<BYTE> WriteAvi(const AviFormat& format,
                           const std::vector<std::vector<BYTE>>& codedFrames, bool allKeyFrames) {
  const auto frames = static_cast<std::uint32_t>(codedFrames.size());
  // The palette is cut to the 256 colours that 8-bit pixels can address; the same count goes into
  // the header and limits the loop that writes the entries.
  const auto colors = static_cast<std::uint32_t>(std::min<std::size_t>(format.palette.size(), 256));
  std::uint32_t largest = 0;
  for (const auto& f : codedFrames)
    largest = std::max(largest, static_cast<std::uint32_t>(f.size()));

  Riff r;
  const std::size_t riff = r.Begin("RIFF", "AVI ");
  const std::size_t hdrl = r.Begin("LIST", "hdrl");
  const std::size_t avih = r.Begin("avih");
  r.U32(format.microSecPerFrame);
  r.U32(0);  // max bytes per second
  r.U32(0);  // padding granularity
  r.U32(kHasIndex);
  r.U32(frames);
  r.U32(0);  // initial frames
  r.U32(1);  // streams
  r.U32(largest);
  r.U32(static_cast<std::uint32_t>(format.width));
  r.U32(static_cast<std::uint32_t>(format.height));
  for (int i = 0; i < 4; ++i) r.U32(0);
  r.End(avih);
  const std::size_t strl = r.Begin("LIST", "strl");
  const std::size_t strh = r.Begin("strh");
  r.FourCC("vids");
  r.FourCC("mrle");
  r.U32(0);                        // flags
  r.U16(0);                        // priority
  r.U16(0);                        // language
  r.U32(0);                        // initial frames
  // With the default of 100000 this is 100000 / 1000000 = 0.1 s, ten frames a second.
  r.U32(format.microSecPerFrame);  // scale / rate = seconds per frame
  r.U32(1000000);
  r.U32(0);  // start
  r.U32(frames);
  r.U32(largest);
  r.U32(0xFFFFFFFF);  // quality: default
  r.U32(0);           // sample size
  r.U16(0);
  r.U16(0);
  r.U16(static_cast<std::uint16_t>(format.width));
  r.U16(static_cast<std::uint16_t>(format.height));
  r.End(strh);
  const std::size_t strf = r.Begin("strf");
  r.U32(40);
  r.U32(static_cast<std::uint32_t>(format.width));
  r.U32(static_cast<std::uint32_t>(format.height));
  r.U16(1);
  r.U16(8);
  r.U32(1);  // BI_RLE8
  r.U32(0);
  r.U32(0);
  r.U32(0);
  r.U32(colors);
  r.U32(0);
  for (std::uint32_t i = 0; i < colors; ++i) {
    const PaletteEntry& p = format.palette[i];
    // Palette entries are stored blue first, with a zero fourth byte.
    r.Bytes({p.blue, p.green, p.red, 0});
  }
  r.End(strf);
  r.End(strl);
  r.End(hdrl);

  const std::size_t movi = r.Begin("LIST", "movi");
  const std::size_t moviType = movi + 4;  // idx1 offsets count from the "movi" code
  std::vector<std::uint32_t> offsets;
  for (const auto& f : codedFrames) {
    // Taken before Begin, so it points at the chunk's id. The first frame is at 4; if it holds 5
    // bytes, the second is at 4 + 8 + 6 = 18.
    offsets.push_back(static_cast<std::uint32_t>(r.size() - moviType));
    // An empty frame still gets a chunk of size 0, which keeps the chunks, the index and the frame
    // count in step.
    const std::size_t chunk = r.Begin("00dc");
    r.Bytes(f);
    r.End(chunk);
  }
  r.End(movi);

  const std::size_t idx1 = r.Begin("idx1");
  for (std::size_t i = 0; i < codedFrames.size(); ++i) {
    r.FourCC("00dc");
    // The first frame has no earlier picture to build on, so it is marked as a key frame in either
    // mode. Later frames are marked when the caller knows that each was coded whole.
    r.U32(i == 0 || allKeyFrames ? kKeyFrame : 0);
    r.U32(offsets[i]);
    r.U32(static_cast<std::uint32_t>(codedFrames[i].size()));
  }
  r.End(idx1);
  r.End(riff);
  return r.Take();
}

}  // namespace

std::vector<BYTE> WriteRle8Avi(const AviFormat& format,
                               const std::vector<std::vector<BYTE>>& codedFrames) {
  // Frames coded by the caller may depend on the one before, so the later ones are not marked as
  // key frames.
  return WriteAvi(format, codedFrames, false);
}

std::vector<BYTE> WriteRle8AviFromFrames(const AviFormat& format,
                                         const std::vector<std::vector<BYTE>>& frames) {
  std::vector<std::vector<BYTE>> coded;
  coded.reserve(frames.size());
  for (const auto& f : frames) coded.push_back(EncodeRle8(f, format.width, format.height));
  return WriteAvi(format, coded, true);
}

}  // namespace norvane::tools
