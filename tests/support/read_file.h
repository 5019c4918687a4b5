// The whole of a file as bytes in a string; empty when it cannot be read.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace norvane::testsupport {

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace norvane::testsupport
