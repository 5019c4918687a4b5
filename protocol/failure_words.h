// The words of a failure's cause: what was sent and what the handset
// answered, printable and with the access and shipment codes left out, and
// the result code's name after them in brackets.
#pragma once

#include <string>

#include "common/result_code.h"

namespace norvane::protocol {
using common::ResultCode;

// "`words` (RESULT_TIMEOUT)".
std::string WithCodeName(const std::string& words, ResultCode result);

// The handset's answer as a quoted text: control bytes escaped (\r, \n,
// \xNN), the codes masked as ****, at most 80 characters; "nothing" when
// empty.
std::string AnswerWords(const std::string& answer);

// A command of the handset's command line in words: "the access command",
// "the shipment command", or the command quoted ("\"sum\"").
std::string CommandWords(const std::string& command);

// The two sums a "sum" answer reports, eight hexadecimal digits each; empty
// for a sum it does not hold.
struct SumsReported {
  std::string a, b;
};
SumsReported ReportedSums(const std::string& answer);
// The sums the package's images give, as the handset reports them.
std::string ExpectedSumA();
std::string ExpectedSumB();

}  // namespace norvane::protocol
