// hv82tl-sim's report goes to a path given on its command line; one that it
// could not write to at the end is refused at the start, before the handset
// is announced in the machine prefix.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>

#include "temp_dir.h"
#include "test_package.h"
#include "tests/support/read_file.h"

namespace norvane::sim::test {
namespace {

bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

TEST(Hv82tlSimReport, APathThatCannotBeWrittenIsRefusedAtStart) {
  TempDir dir;
  const std::string package = dir.path() + "/package.bin";
  const Bytes bytes = MakePackage(MakeImage("ARM1", 0, 1), MakeImage("SHNF", 0x100000, 1));
  std::ofstream(package, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  std::ofstream(dir.path() + "/file") << "x";
  struct Case {
    std::string report;
    std::string message;
  } cases[] = {
      {dir.path() + "/missing/report.json", "its folder " + dir.path() + "/missing does not exist"},
      {dir.path() + "/file/report.json", "its folder " + dir.path() + "/file does not exist"},
      {dir.path(), "it is a directory"},
  };
  const std::string prefix = dir.path() + "/prefix";
  for (const Case& c : cases) {
    const std::string command = "NORVANE_PREFIX='" + prefix +
                                "' '" HV82TL_SIM_PATH "' --package '" + package + "' --report '" +
                                c.report + "' 2>'" + dir.path() + "/err' >/dev/null";
    const int raw = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1) << c.report;
    const std::string err = testsupport::ReadFile(dir.path() + "/err");
    EXPECT_NE(err.find("hv82tl-sim: cannot write the report " + c.report + ": " + c.message),
              std::string::npos)
        << err;
    EXPECT_FALSE(Exists(prefix)) << "the handset was announced before the report was checked";
  }
}

}  // namespace
}  // namespace norvane::sim::test
