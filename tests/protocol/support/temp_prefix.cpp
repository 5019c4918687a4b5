#include "tests/protocol/support/temp_prefix.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>

namespace norvane::testing {

TempPrefix::TempPrefix() {
  std::string pattern = (std::filesystem::temp_directory_path() / "norvane-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  setenv("NORVANE_PREFIX", path_.c_str(), 1);
}

TempPrefix::~TempPrefix() {
  unsetenv("NORVANE_PREFIX");
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

}  // namespace norvane::testing
