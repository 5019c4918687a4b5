// The reason that the failure page gives for a result code: the texts of its
// reason line (control 1011) and its advice line (control 1024). The choice
// depends on the code alone, so it works on any two text holders, before and
// apart from the page.
#pragma once

#include <optional>
#include <string>

#include "common/result_code.h"

namespace norvane::common {

struct FailureTexts {
  std::optional<std::string> reason;  // none: the line keeps its template text
  std::optional<std::string> advice;
};

FailureTexts FailureReasonTexts(ResultCode code);

template <class T>
concept TextHolder = requires(T& holder, const std::string& text) {
  holder.SetText(text);
};

// Writes the reason for `code` into the two lines; a line without a text of
// its own for the code is left as it is.
template <TextHolder Reason, TextHolder Advice>
void ShowFailureReason(ResultCode code, Reason& reason, Advice& advice) {
  const FailureTexts texts = FailureReasonTexts(code);
  if (texts.reason) reason.SetText(*texts.reason);
  if (texts.advice) advice.SetText(*texts.advice);
}

}  // namespace norvane::common
