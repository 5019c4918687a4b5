// The trace log's masking: traffic holding the access code and the shipment
// code, cut into chunks anywhere (inside a code too), sent and received in
// any mix, with links opened in between. Read back from the file, the log
// must show no byte of a code but its first one, and that only as the last
// byte of a chunk (where nothing yet tells it from any other byte).
//
// The input is a little program:
//   0xFF x   the access code (x even) or the shipment code (x odd), with a
//            chunk end after (x / 2) mod its length of its bytes when that
//            is not 0
//   0xFE     a chunk end
//   0xFD     a chunk end, then the other direction
//   0xFC     a chunk end, then an open record (a new link)
//   other    a byte of traffic
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_prefix.h"
#include "link/comm_log.h"
#include "norvane/settings.h"

namespace {

using namespace norvane;
using Bytes = std::vector<std::uint8_t>;

struct Chunk {
  bool send;
  Bytes bytes;
};

// A session: the chunks of both directions since an open record.
using Session = std::vector<Chunk>;

std::string_view Code(int which) {
  return which == 0 ? std::string_view(settings::kAccessCode, settings::kAccessCodeLength)
                    : std::string_view(settings::kShipmentCode, settings::kShipmentCodeLength);
}

std::vector<Session> Program(const std::uint8_t* data, std::size_t size) {
  std::vector<Session> sessions(1);
  Bytes pending;
  bool send = true;
  auto end_chunk = [&] {
    sessions.back().push_back(Chunk{send, pending});
    pending.clear();
  };
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t b = data[i];
    if (b == 0xFF && i + 1 < size) {
      const std::uint8_t x = data[++i];
      const std::string_view code = Code(x & 1);
      const std::size_t cut = (x / 2) % code.size();
      pending.insert(pending.end(), code.begin(), code.begin() + cut);
      if (cut != 0) end_chunk();
      pending.insert(pending.end(), code.begin() + cut, code.end());
    } else if (b == 0xFE) {
      end_chunk();
    } else if (b == 0xFD) {
      end_chunk();
      send = !send;
    } else if (b == 0xFC) {
      end_chunk();
      sessions.emplace_back();
    } else {
      pending.push_back(b);
    }
  }
  if (!pending.empty()) end_chunk();
  return sessions;
}

int Digit(char c) {
  return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The records of the file: per chunk record its direction and shown bytes.
struct Shown {
  std::string header;
  Bytes bytes;
};

std::vector<Shown> ReadLog(const std::string& path) {
  std::string text;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
  }
  std::vector<Shown> records;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    FUZZ_CHECK(end != std::string::npos);
    const std::string header = text.substr(at, end - at);
    at = end + 2;
    if (header != "----- SND -----" && header != "----- RCV -----") {
      records.push_back(Shown{header, {}});
      continue;
    }
    // The hex line ends in CR CR LF: its own CR LF through the text stream.
    const std::size_t line_end = text.find("\r\r\n", at);
    FUZZ_CHECK(line_end != std::string::npos);
    const std::string hex = text.substr(at, line_end - at);
    at = line_end + 3;
    FUZZ_CHECK(hex.size() % 2 == 0 && hex.size() <= 2 * link::kHexLineBytes);
    Shown shown{header, {}};
    for (std::size_t i = 0; i < hex.size(); i += 2) {
      const int hi = Digit(hex[i]), lo = Digit(hex[i + 1]);
      FUZZ_CHECK(hi >= 0 && lo >= 0);
      shown.bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    records.push_back(std::move(shown));
  }
  return records;
}

// Every occurrence of a code in the stream of one direction of a session:
// each of its bytes that a line shows is '*', except its first byte when
// that ends its chunk.
void CheckDirection(const Session& session, const std::vector<const Shown*>& lines, bool send) {
  struct Place {
    std::size_t chunk, offset;
    bool last;
  };
  Bytes stream;
  std::vector<Place> places;
  std::vector<const Bytes*> shown;
  std::size_t line = 0;
  for (std::size_t c = 0; c < session.size(); ++c) {
    if (session[c].send != send) continue;
    const Bytes& bytes = session[c].bytes;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      stream.push_back(bytes[i]);
      places.push_back(Place{shown.size(), i, i + 1 == bytes.size()});
    }
    FUZZ_CHECK(line < lines.size());
    FUZZ_CHECK(lines[line]->bytes.size() == std::min<std::size_t>(bytes.size(), 50));
    shown.push_back(&lines[line++]->bytes);
  }
  for (int which = 0; which < 2; ++which) {
    const std::string_view code = Code(which);
    for (std::size_t p = 0; p + code.size() <= stream.size(); ++p) {
      if (std::string_view(reinterpret_cast<const char*>(stream.data()) + p, code.size()) != code) {
        continue;
      }
      for (std::size_t q = p; q < p + code.size(); ++q) {
        const Place& at = places[q];
        if (at.offset >= shown[at.chunk]->size()) continue;  // beyond the line's 50 bytes
        if (q == p && at.last) continue;
        FUZZ_CHECK((*shown[at.chunk])[at.offset] == '*');
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::FuzzPrefix prefix;
  const std::vector<Session> sessions = Program(data, size);
  {
    link::CommLog log;
    for (std::size_t s = 0; s < sessions.size(); ++s) {
      if (s > 0) log.OpenRecord();
      for (const Chunk& chunk : sessions[s]) {
        const auto count = static_cast<std::uint32_t>(chunk.bytes.size());
        if (chunk.send) {
          log.SendRecord(chunk.bytes.data(), count);
        } else {
          log.ReceiveRecord(chunk.bytes.data(), count);
        }
      }
    }
  }
  const std::vector<Shown> records = ReadLog(prefix.DriveC("HV82TL.log"));

  std::size_t r = 0;
  for (std::size_t s = 0; s < sessions.size(); ++s) {
    if (s > 0) {
      FUZZ_CHECK(r < records.size() && records[r].header == "----- OPEN -----");
      ++r;
    }
    std::vector<const Shown*> sent, received;
    for (const Chunk& chunk : sessions[s]) {
      FUZZ_CHECK(r < records.size());
      FUZZ_CHECK(records[r].header == (chunk.send ? "----- SND -----" : "----- RCV -----"));
      (chunk.send ? sent : received).push_back(&records[r++]);
    }
    CheckDirection(sessions[s], sent, true);
    CheckDirection(sessions[s], received, false);
  }
  FUZZ_CHECK(r == records.size());
  return 0;
}
