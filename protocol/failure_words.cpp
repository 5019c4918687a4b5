/*
 * Puts commands, answers and result codes into words for a failure's cause. Raw text is masked
 * while it is still whole and unescaped, and only then cut, escaped and quoted, so a code is
 * matched in the form it was sent. The reported sums are found through the expected lines:
 * stripped of their own sums, these serve as search prefixes.
 */
#include "protocol/failure_words.h"

#include <cctype>
#include <cstdio>

#include "norvane/package_sums.h"
#include "norvane/settings.h"
#include "protocol/handset_commands.h"

namespace norvane::protocol {
using common::ResultCode;
using common::ResultCodeName;

namespace {

void Mask(std::string& text, const std::string& secret) {
  // An empty secret would be found at each position, and the loop would insert stars without end.
  if (secret.empty()) return;
  // The search goes on behind the four stars, so a replacement is not searched again.
  for (std::size_t at = text.find(secret); at != std::string::npos;
       at = text.find(secret, at + 4)) {
    text.replace(at, secret.size(), "****");
  }
}

std::string Masked(std::string text) {
  Mask(text, std::string(settings::kAccessCode, settings::kAccessCodeLength));
  Mask(text, std::string(settings::kShipmentCode, settings::kShipmentCodeLength));
  return text;
}

// Up to eight hexadecimal digits after `prefix` in `answer`.
std::string HexAfter(const std::string& answer, const std::string& prefix) {
  const std::size_t at = answer.find(prefix);
  if (at == std::string::npos) return {};
  std::string digits;
  // Stops at the first other character, so a cut-off answer gives a short sum: "12AB\r" after the
  // prefix yields "12AB".
  for (std::size_t i = at + prefix.size(); i < answer.size() && digits.size() < 8; ++i) {
    if (!std::isxdigit(static_cast<unsigned char>(answer[i]))) break;
    digits.push_back(answer[i]);
  }
  return digits;
}

// Relies on the sum being the last eight characters; line A is then left as "SH SUM = 0x".
std::string WithoutSum(const std::string& line) {
  return line.substr(0, line.size() - 8);
}

}  // namespace

std::string WithCodeName(const std::string& words, ResultCode result) {
  const char* name = ResultCodeName(result);
  return words + " (" + (name != nullptr ? name : "an unknown code") + ")";
}

std::string AnswerWords(const std::string& answer) {
  if (answer.empty()) return "nothing";
  std::string text = "\"";
  for (const unsigned char c : Masked(answer)) {
    // The size includes the opening quote, so 80 plain characters fit and an 81st brings the dots;
    // an escape begun at size 80 runs up to three over.
    if (text.size() > 80) {
      text += "...";
      break;
    }
    if (c == '\r') {
      text += "\\r";
    } else if (c == '\n') {
      text += "\\n";
    } else if (c >= 0x20 && c < 0x7F) {
      text.push_back(static_cast<char>(c));
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      text += hex;
    }
  }
  return text + "\"";
}

std::string CommandWords(const std::string& command) {
  // These two are recognised as a whole, so not even their masked form is quoted.
  if (command == AccessCommand()) return "the access command";
  if (command == ShipmentCommand()) return "the shipment command";
  std::string text = Masked(command);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
  return "\"" + text + "\"";
}

SumsReported ReportedSums(const std::string& answer) {
  return {HexAfter(answer, WithoutSum(SumLineA())), HexAfter(answer, WithoutSum(SumLineB()))};
}

std::string ExpectedSumA() {
  return settings::kSumA;
}

std::string ExpectedSumB() {
  return settings::kSumB;
}

}  // namespace norvane::protocol
