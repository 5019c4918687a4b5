// A fresh machine prefix for one test, removed again afterwards.
#pragma once

#include <string>

namespace norvane::testing {

class TempPrefix {
 public:
  TempPrefix();  // creates it and points NORVANE_PREFIX at it
  ~TempPrefix();
  TempPrefix(const TempPrefix&) = delete;
  TempPrefix& operator=(const TempPrefix&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace norvane::testing
