/*
 * Turns what the handset received into JSON text, appended piece by piece to one string in a fixed
 * key order; nothing is written to disk here. Free text passes through JsonString, so quotes or
 * control bytes in it cannot break the document. When the setting carries a package, each image is
 * compared with the one at the same position, and the package's image count and sums are added;
 * without one those keys are left out.
 */
#include "sim/report_json.h"

#include <cstdio>

#include "sim/flash.h"
#include "sim/model/sha256.h"

namespace norvane::sim {

namespace {

// JSON has no hexadecimal numbers, so the value goes out as a quoted string.
std::string Hex32(std::uint32_t value) {
  return "\"0x" + FormatSum(value) + "\"";
}

std::string Number(std::uint64_t value) {
  return std::to_string(value);
}

// The separator goes before each item, so no comma trails the last; an empty list is "[]". The
// indents fit a list directly under a top-level key.
std::string StringList(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    out += (i == 0 ? "\n    " : ",\n    ") + JsonString(items[i]);
  }
  return out + (items.empty() ? "]" : "\n  ]");
}

}  // namespace

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  // Unsigned, so that bytes from 0x80 up compare as large values and print as two hex digits.
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        if (c < 0x20 || c >= 0x7F) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out += escaped;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  return out + "\"";
}

std::string ReportJson(const HandsetReport& report, const ReportSetting& setting) {
  std::string out = "{\n";
  out += "  \"outcome\": " + JsonString(OutcomeName(report.outcome)) + ",\n";
  out += "  \"ended_by\": " + JsonString(setting.endedBy) + ",\n";
  out += "  \"version_text\": " + JsonString(setting.versionText) + ",\n";
  out += "  \"images\": [";
  for (std::size_t i = 0; i < report.images.size(); ++i) {
    const ReceivedImage& image = report.images[i];
    // "null" means there was nothing to compare with. "false" also covers an incomplete image and
    // one beyond the package's last, such as a third image against a package of two; the index
    // test must precede the access.
    std::string matches = "null";
    if (setting.package != nullptr) {
      const auto& expected = setting.package->images;
      matches = image.complete && i < expected.size() && expected[i].transferred == image.bytes
                    ? "true"
                    : "false";
    }
    out += i == 0 ? "\n" : ",\n";
    out += "    {\"tag\": " + JsonString(image.tag) + ", \"address\": " + Hex32(image.address) +
           ", \"blocks\": " + Number(image.blocks) +
           ", \"complete\": " + (image.complete ? "true" : "false") +
           ", \"length\": " + Number(image.bytes.size()) + ", \"sha256\": \"" +
           Sha256Hex(image.bytes.data(), image.bytes.size()) +
           "\", \"matches_package\": " + matches + "}";
  }
  out += report.images.empty() ? "],\n" : "\n  ],\n";
  // Lets a reader notice images that never came, since the list above holds only those in the
  // report.
  if (setting.package != nullptr) {
    out += "  \"package_images\": " + Number(setting.package->images.size()) + ",\n";
  }
  out += "  \"blocks\": " + Number(report.blocks) + ",\n";
  out += "  \"duplicates\": " + Number(report.duplicates) + ",\n";
  out += "  \"naks\": " + Number(report.naks) + ",\n";
  out += "  \"nak_polls\": " + Number(report.nakPolls) + ",\n";
  out += "  \"cans\": " + Number(report.cans) + ",\n";
  out += "  \"bad_frames\": " + Number(report.badFrames) + ",\n";
  out += "  \"dropped_bytes\": " + Number(report.droppedBytes) + ",\n";
  out += "  \"sums\": ";
  // Without sums the value is null, which keeps "none" apart from a sum of zero.
  if (report.summed) {
    out += "{\"a\": " + Hex32(report.sumA) + ", \"b\": " + Hex32(report.sumB) + "},\n";
  } else {
    out += "null,\n";
  }
  if (setting.package != nullptr) {
    out += "  \"expected_sums\": {\"a\": " + Hex32(setting.package->sums.a) +
           ", \"b\": " + Hex32(setting.package->sums.b) + "},\n";
  }
  out += "  \"commands\": " + StringList(report.commands) + ",\n";
  out += "  \"phases\": " + StringList(report.phases) + "\n";
  return out + "}\n";
}

}  // namespace norvane::sim
