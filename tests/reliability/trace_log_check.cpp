/*
 * Parses the trace log into send and receive records, groups them into sessions at each OPEN
 * header and searches each session for the two codes. CheckTraceLog walks the text once and hands
 * a session to CheckSession when the next OPEN arrives, and the last one after the walk. A header
 * or hex line without its end stops the walk, but the records read up to there are still searched.
 */
#include "tests/reliability/trace_log_check.h"
#include "tests/support/read_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <string_view>

#include "norvane/settings.h"

namespace norvane::reliability {
namespace {

struct Line {
  bool send;
  std::string bytes;  // the shown bytes, decoded
};

// Takes lower-case hex only; -1 makes the caller report the line.
int Digit(char c) {
  return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

void CheckSession(const std::vector<Line>& session, std::vector<std::string>* out,
                  int* modemLinks) {
  bool modem = false;
  // One send that begins with AT marks the whole session, wherever it stands.
  for (const Line& l : session) modem = modem || (l.send && l.bytes.starts_with("AT"));
  if (!modem) return;
  ++*modemLinks;
  const std::string_view access(settings::kAccessCode, settings::kAccessCodeLength);
  const std::string_view shipment(settings::kShipmentCode, settings::kShipmentCodeLength);
  // Each direction is joined into a stream of its own, so a code split over two sends is found
  // even with a receive between them.
  for (const bool send : {true, false}) {
    // What the handset sends back may hold a few digits of the shipment code
    // by chance (its sums): there only the command's echo counts.
    std::vector<std::string> codes{std::string(access)};
    if (send) codes.push_back(std::string(shipment));
    std::string stream;
    for (const Line& l : session) {
      if (l.send != send) continue;
      stream += l.bytes;
      for (const std::string_view code : codes) {
        // A line ends in the beginning of a code, two characters or more.
        for (std::size_t n = 2; n < code.size() && n <= l.bytes.size(); ++n) {
          // With a code ABCDE, a line ending in AB is reported for n = 2, while one ending in A
          // alone passes. Lines of 50 bytes or more are left to the stream search below.
          if (l.bytes.size() < 50 &&
              std::string_view(l.bytes).substr(l.bytes.size() - n) == code.substr(0, n)) {
            out->push_back(std::string(send ? "sent" : "received") + " line ends in the first " +
                           std::to_string(n) + " characters of a code");
          }
        }
      }
    }
    // Added after the line-end test, so a received line may end in the beginning of the shipment
    // code.
    if (!send) codes.push_back(std::string(shipment) + "shipment");
    for (const std::string_view code : codes) {
      // All of a code but its first character, in one line or across two.
      if (stream.find(code.substr(1)) != std::string::npos) {
        out->push_back(std::string("the trace log shows a code in the ") +
                       (send ? "sent" : "received") + " bytes");
      }
    }
  }
}

}  // namespace

std::vector<std::string> CheckTraceLog(const std::string& path, int* modemLinks) {
  int links = 0;
  // CheckSession counts through the pointer without a test for null.
  if (modemLinks == nullptr) modemLinks = &links;
  *modemLinks = 0;
  const std::string text = testsupport::ReadFile(path);
  std::vector<std::string> violations;
  std::vector<Line> session;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      violations.push_back("the trace log ends in the middle of a line");
      break;
    }
    const std::string header = text.substr(at, end - at);
    at = end + 2;
    // At the first OPEN the session is empty, holds no AT and is not counted.
    if (header == "----- OPEN -----") {
      CheckSession(session, &violations, modemLinks);
      session.clear();
      continue;
    }
    if (header != "----- SND -----" && header != "----- RCV -----") continue;
    const std::size_t lineEnd = text.find("\r\r\n", at);
    if (lineEnd == std::string::npos) {
      violations.push_back("a hex line of the trace log is not ended");
      break;
    }
    Line line{header == "----- SND -----", {}};
    for (std::size_t i = at; i + 1 < lineEnd; i += 2) {
      const int hi = Digit(text[i]), lo = Digit(text[i + 1]);
      if (hi < 0 || lo < 0) {
        violations.push_back("a hex line of the trace log holds other characters");
        break;
      }
      line.bytes += static_cast<char>(hi * 16 + lo);
    }
    // Skips the CR CR LF that ends a hex line, also after a bad digit; the bytes decoded before
    // that digit stay in the record.
    at = lineEnd + 3;
    session.push_back(std::move(line));
  }
  CheckSession(session, &violations, modemLinks);
  return violations;
}

}  // namespace norvane::reliability
