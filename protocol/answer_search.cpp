#include "protocol/answer_search.h"

namespace norvane::protocol {

bool AnswerSearch::Found(const std::string& answer, const std::string& expected) {
  if (expected.empty()) return true;
  // No occurrence starts at or before searched_ - expected.size(): it would
  // have been complete at the last search.
  const auto from = (searched_ >= expected.size() && answer.size() >= searched_)
                        ? searched_ - expected.size() + 1
                        : 0;
  if (answer.find(expected, from) != std::string::npos) return true;
  searched_ = answer.size();
  return false;
}

}  // namespace norvane::protocol
