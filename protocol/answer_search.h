// The search for an expected text in an answer that grows byte by byte. The
// text may appear anywhere in the whole answer; since every earlier search
// failed, only the positions that the newest bytes can complete are looked at
// again, which finds the same first occurrence without searching the whole
// answer after every byte.
#pragma once

#include <string>

namespace norvane::protocol {

class AnswerSearch {
 public:
  // True when `expected` occurs in `answer`.
  bool Found(const std::string& answer, const std::string& expected);

 private:
  std::string::size_type searched_ = 0;  // answer size at the last failed search
};

}  // namespace norvane::protocol
