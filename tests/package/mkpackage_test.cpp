// The package builder as the build runs it: its command line, its errors, and
// its output read back by the system's own DownLoadFile and checked against
// zlib's CRC-32.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "installed_package.h"
#include "package/byte_order.h"
#include "package/download_file.h"
#include "package/package_descrambler.h"
#include "package/version_info.h"
#include "platform/clock/virtual_clock.h"
#include "sim/flash.h"

namespace {

using namespace norvane::package;
using Bytes = std::vector<std::uint8_t>;

std::string TempPath(const std::string& name) {
  return ::testing::TempDir() + "mkpackage_" + std::to_string(getpid()) + "_" + name;
}

Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Runs mkpackage with `arguments` (already quoted for the shell).
Outcome Mkpackage(const std::string& arguments) {
  const std::string out = TempPath("stdout"), err = TempPath("stderr");
  const std::string command =
      std::string("'") + NORVANE_MKPACKAGE + "' " + arguments + " >'" + out + "' 2>'" + err + "'";
  const int raw = std::system(command.c_str());
  Outcome run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, "", ""};
  const Bytes o = ReadAll(out), e = ReadAll(err);
  run.out.assign(o.begin(), o.end());
  run.err.assign(e.begin(), e.end());
  std::remove(out.c_str());
  std::remove(err.c_str());
  return run;
}

norvane::sim::Sums SumsFromDownLoadFile(const DownLoadFile& file) {
  norvane::sim::Flash flash;
  for (const auto& image : {file.CreateFirstImage(), file.CreateSecondImage()}) {
    if (image) norvane::sim::StoreImage(flash, image->GetData(), image->GetLength());
  }
  return norvane::sim::ComputeSums(flash);
}

std::string SumLines(const norvane::sim::Sums& sums) {
  return "SUM_A=" + norvane::sim::FormatSum(sums.a) + "\nSUM_B=" + norvane::sim::FormatSum(sums.b) +
         "\n";
}

class MkpackageTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const std::string& f : files_) std::remove(f.c_str());
  }
  std::string File(const std::string& name) {
    files_.push_back(TempPath(name));
    return files_.back();
  }
  std::shared_ptr<norvane::platform::VirtualClock> clock_ =
      std::make_shared<norvane::platform::VirtualClock>();
  norvane::platform::ScopedClock installedClock_{clock_};

 private:
  std::vector<std::string> files_;
};

TEST_F(MkpackageTest, HelpDescribesTheCommandLine) {
  const Outcome run = Mkpackage("--help");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("--first FILE [--second FILE] --output FILE"), std::string::npos);
  EXPECT_NE(run.out.find("--synthetic"), std::string::npos);
}

TEST_F(MkpackageTest, SyntheticPackageRoundTrip) {
  const std::string output = File("synthetic.bin");
  const std::string text = "HV82TL Version 3 Revision 7 Release 1 $Change: 99 $";
  const Outcome run =
      Mkpackage("--synthetic --first-size 5000 --first-tag ARM7 --second-size " +
                std::to_string(kVersionTextOffset + kVersionTextLength) +
                " --second-address 0x02000000 --version '" + text + "' --output '" + output + "'");
  ASSERT_EQ(run.status, 0) << run.err;

  norvane::test::InstalledPackage installed(ReadAll(output));
  DownLoadFile file(nullptr, PACKAGE_RESOURCE_ID);
  ASSERT_TRUE(file.IsValid());
  EXPECT_TRUE(file.CreateFirstImage()->IsArmKind());
  EXPECT_EQ(file.CreateSecondImage()->GetAddressBase(), 0x02000000u);
  EXPECT_FALSE(file.CreateSecondImage()->IsOtherKindNotShnf());
  std::string shown;
  VersionInfo(file.GetVersionText()).GetDisplayText(shown);
  EXPECT_EQ(shown, "3-7");
  EXPECT_EQ(run.out, SumLines(SumsFromDownLoadFile(file)));
}

TEST_F(MkpackageTest, TrailerIsZlibsCrcOfTheDescrambledBytes) {
  const std::string output = File("small.bin");
  const Outcome run = Mkpackage(
      "--synthetic --first-size 3000 --second-size 2000 --version '' --output '" + output + "'");
  ASSERT_EQ(run.status, 0) << run.err;
  Bytes bytes = ReadAll(output);
  ASSERT_EQ(bytes.size(), 16u + 3000 + 2000 + 4);
  PackageDescrambler descrambler;
  for (auto& b : bytes) b = descrambler.Descramble(b);
  EXPECT_EQ(ReadLe32(bytes.data()), 3000u);
  EXPECT_EQ(ReadLe32(bytes.data() + 4), 2000u);
  EXPECT_EQ(ReadLe32(bytes.data() + bytes.size() - 4), crc32(0, bytes.data(), bytes.size() - 4));
}

TEST_F(MkpackageTest, PacksImageFilesAsTheyAre) {
  Bytes first(4000), second(300);
  for (std::size_t i = 0; i < first.size(); ++i) first[i] = static_cast<std::uint8_t>(i * 7);
  for (std::size_t i = 0; i < second.size(); ++i) second[i] = static_cast<std::uint8_t>(i * 13);
  const std::string firstFile = File("first.img"), secondFile = File("second.img");
  WriteAll(firstFile, first);
  WriteAll(secondFile, second);

  for (bool withSecond : {true, false}) {
    const std::string output = File(withSecond ? "two.bin" : "one.bin");
    const Outcome run = Mkpackage("--first '" + firstFile + "'" +
                                  (withSecond ? " --second '" + secondFile + "'" : std::string()) +
                                  " --output '" + output + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    norvane::test::InstalledPackage installed(ReadAll(output));
    DownLoadFile file(nullptr, PACKAGE_RESOURCE_ID);
    ASSERT_TRUE(file.IsValid());
    const auto image1 = file.CreateFirstImage();
    // Not identified, so its header words stay as they were, padding aside.
    EXPECT_EQ(image1->GetKind(), IMAGE_KIND_UNKNOWN);
    EXPECT_TRUE(std::equal(first.begin() + 112, first.end(), image1->GetData() + 112));
    const auto image2 = file.CreateSecondImage();
    ASSERT_EQ(image2 != nullptr, withSecond);
    if (withSecond) {
      EXPECT_TRUE(std::equal(second.begin() + 112, second.end(), image2->GetData() + 112));
    }
    EXPECT_EQ(run.out, SumLines(SumsFromDownLoadFile(file)));
  }
}

TEST_F(MkpackageTest, ErrorsAreClearAndFail) {
  const std::string output = File("never.bin");
  const std::string huge = File("huge.img");
  {
    std::ofstream(huge, std::ios::binary).put('\0');
    ASSERT_EQ(truncate(huge.c_str(), static_cast<off_t>(norvane::sim::kFlashSize) + 1), 0);
  }
  const std::string empty = File("empty.img");
  WriteAll(empty, {});
  struct Case {
    std::string arguments;
    std::string message;
  };
  const std::string to = " --output '" + output + "'";
  for (const Case& c : std::vector<Case>{
           {"--first /no/such/image" + to, "cannot open '/no/such/image'"},
           {"--first '" + huge + "'" + to, "is too large"},
           {"--first '" + empty + "'" + to, "is empty"},
           {"--synthetic --version '" + std::string(129, 'v') + "'" + to, "more than 128"},
           {"--synthetic --second-size 0x1000000 --first-size 0x4000001" + to, "too large"},
           {"--synthetic --second-size 5000" + to, "too short for the version text"},
           {"--synthetic --first-size 100" + to, "cannot hold its 112-byte header"},
           {"--synthetic --first-tag ARM" + to, "four letters"},
           {"--synthetic --first-size 12x" + to, "not a valid number"},
           {"--synthetic", "--output is missing"},
           {"--synthetic --first a.img" + to, "either --first"},
           {"--first a.img --first-size 200" + to, "with --synthetic only"},
           {"--synthetic --colour blue" + to, "unknown option --colour"},
           {"--synthetic --output", "needs a value"},
       }) {
    const Outcome run = Mkpackage(c.arguments);
    EXPECT_NE(run.status, 0) << c.arguments;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << "\n" << run.err;
    EXPECT_TRUE(run.out.empty()) << c.arguments;
  }
  EXPECT_TRUE(ReadAll(output).empty()) << "nothing written on failure";
}

}  // namespace
