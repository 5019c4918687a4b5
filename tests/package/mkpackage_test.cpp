// The package builder as the build runs it: its command line, its errors, and
// its output read back by the system's own DownLoadFile and checked against
// zlib's CRC-32.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "installed_package.h"
#include "package/download_file.h"
#include "package/image_header.h"
#include "package/package_descrambler.h"
#include "package/version_info.h"
#include "platform/clock/virtual_clock.h"
#include "platform/res/byte_order.h"
#include "sim/flash.h"

namespace {

using namespace norvane::package;
using Bytes = std::vector<std::uint8_t>;

// The process id in the name keeps test processes that run side by side off each other's files.
// Within one process the same name gives the same path again. The folder is joined without a
// separator, so TempDir has to end in one.
std::string TempPath(const std::string& name) {
  return ::testing::TempDir() + "mkpackage_" + std::to_string(getpid()) + "_" + name;
}

// A file that cannot be opened reads as empty, so an empty result can mean either a missing file
// or one without bytes.
Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Creates the file or replaces its contents. The stream is a temporary that closes at the end of
// the statement, so a tool started next sees the whole file. A failed write is not reported here.
void WriteAll(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// What one run of the tool left behind. The status is -1 when std::system reports no normal exit,
// so such a run cannot match an expected 0, 1 or 2.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Runs mkpackage with `arguments` (already quoted for the shell).
Outcome Mkpackage(const std::string& arguments) {
  // The two names are the same for every run in this process, so runs must follow one another.
  // Both files are read and removed before the function returns.
  const std::string out = TempPath("stdout"), err = TempPath("stderr");
  // The paths stand in single quotes, so they may hold spaces but no single quote. The arguments
  // go in unquoted, which lets one string carry several options.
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

// Gets the sums by a second route: the images that DownLoadFile hands out are stored in a
// simulated flash, and the sums are computed over that flash. Comparing them with what the tool
// printed ties its output to what a reader of the package gets. A package without a second image
// yields null there, which is skipped.
norvane::sim::Sums SumsFromDownLoadFile(const DownLoadFile& file) {
  norvane::sim::Flash flash;
  for (const auto& image : {file.CreateFirstImage(), file.CreateSecondImage()}) {
    if (image) norvane::sim::StoreImage(flash, image->GetData(), image->GetLength());
  }
  return norvane::sim::ComputeSums(flash);
}

// The exact text expected on the tool's standard output. The tests compare it for equality, so an
// extra line or a missing final newline fails them.
std::string SumLines(const norvane::sim::Sums& sums) {
  return "SUM_A=" + norvane::sim::FormatSum(sums.a) + "\nSUM_B=" + norvane::sim::FormatSum(sums.b) +
         "\n";
}

// Gives each test a virtual clock and a list of files to delete. The clock is declared before the
// object that installs it because members are built in that order and destroyed in reverse, so the
// clock exists for as long as it is installed.
class MkpackageTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Removing a file that is not there fails without effect, so a test can register an output
    // that it expects never to be written. For a symbolic link this removes the link and not its
    // target.
    for (const std::string& f : files_) std::remove(f.c_str());
  }
  // Makes a path and notes it for removal, but creates no file. Noting it before use means that a
  // test left early by a failed ASSERT still cleans up. Registering one name twice does no harm.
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
  EXPECT_NE(run.out.find("Exit status: 0 the package was written"), std::string::npos) << run.out;
}

TEST_F(MkpackageTest, SyntheticPackageRoundTrip) {
  const std::string output = File("synthetic.bin");
  const std::string text = "HV82TL Version 3 Revision 7 Release 1 $Change: 99 $";
  // The second image is sized to end exactly where the version text ends, so the text just fits.
  const Outcome run =
      Mkpackage("--synthetic --first-size 5000 --first-tag ARM7 --second-size " +
                std::to_string(kVersionTextOffset + kVersionTextLength) +
                " --second-address 0x02000000 --version '" + text + "' --output '" + output + "'");
  ASSERT_EQ(run.status, 0) << run.err;

  // Supplies the bytes that DownLoadFile then finds under PACKAGE_RESOURCE_ID, so it has to come
  // before the file object and stay in scope while that is used.
  norvane::test::InstalledPackage installed(ReadAll(output));
  DownLoadFile file(nullptr, PACKAGE_RESOURCE_ID);
  ASSERT_TRUE(file.IsValid());
  EXPECT_TRUE(file.CreateFirstImage()->IsArmKind());
  EXPECT_EQ(file.CreateSecondImage()->GetAddressBase(), 0x02000000u);
  // The command gave no tag for the second image, so this checks the one the tool puts in by
  // default.
  EXPECT_FALSE(file.CreateSecondImage()->IsOtherKindNotShnf());
  std::string shown;
  // Version 3 and Revision 7 show as "3-7"; the release number is parsed but has no place in the
  // display form.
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
  // The layout is a 16-byte header, the two images end to end and a 4-byte trailer: 16 + 3000 +
  // 2000 + 4 = 5020 bytes.
  ASSERT_EQ(bytes.size(), 16u + 3000 + 2000 + 4);
  PackageDescrambler descrambler;
  // One descrambler goes over the file from its first byte to its last, so the header and the
  // trailer are descrambled along with the images.
  for (auto& b : bytes) b = descrambler.Descramble(b);
  EXPECT_EQ(norvane::platform::ReadLe32(bytes.data()), 3000u);
  EXPECT_EQ(norvane::platform::ReadLe32(bytes.data() + 4), 2000u);
  // The checksum covers the header and both images in descrambled form, 5016 bytes here, and
  // leaves out the four bytes that hold it.
  EXPECT_EQ(norvane::platform::ReadLe32(bytes.data() + bytes.size() - 4),
            crc32(0, bytes.data(), bytes.size() - 4));
}

// An image as the handset's loader takes it: the identification text, a tag,
// and bytes after the header from `step`.
Bytes HeaderedImage(std::size_t size, const char* tag, unsigned step) {
  Bytes image(size);
  // Each byte is its index times the step, modulo 256: with step 7, byte 112 is 784 mod 256 = 16.
  // Different steps give two images different contents, so a mix-up would show. The text and tag
  // are copied afterwards because this loop fills the header area too.
  for (std::size_t i = 0; i < size; ++i) image[i] = static_cast<std::uint8_t>(i * step);
  std::copy_n(IMAGE_ID_TEXT, kImageIdLength, image.begin());
  // Copies four characters and no terminating zero, so the tag must have at least four.
  std::copy_n(tag, 4, image.begin() + kImageTagOffset);
  return image;
}

TEST_F(MkpackageTest, PacksImageFilesAsTheyAre) {
  const Bytes first = HeaderedImage(4000, "ARM1", 7), second = HeaderedImage(300, "SHNF", 13);
  const std::string firstFile = File("first.img"), secondFile = File("second.img");
  WriteAll(firstFile, first);
  WriteAll(secondFile, second);

  // The same first image is packed with and without a second one. The installed package and its
  // reader live inside the loop, so each round reads its own output.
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
    EXPECT_TRUE(image1->IsArmKind());
    // The 112 header bytes are left out of the comparison; everything after them must arrive
    // unchanged.
    EXPECT_TRUE(std::equal(first.begin() + 112, first.end(), image1->GetData() + 112));
    const auto image2 = file.CreateSecondImage();
    // An absent second image is reported as a null pointer, so this must hold before image2 is
    // used below.
    ASSERT_EQ(image2 != nullptr, withSecond);
    if (withSecond) {
      EXPECT_FALSE(image2->IsOtherKindNotShnf());
      EXPECT_TRUE(std::equal(second.begin() + 112, second.end(), image2->GetData() + 112));
      // An image of 300 bytes is still packed and the status stays 0; the shortness is reported on
      // standard error alone.
      EXPECT_NE(run.err.find("warning: the second image has 300 bytes, too short to hold a "
                             "version text"),
                std::string::npos)
          << run.err;
    }
    EXPECT_EQ(run.out, SumLines(SumsFromDownLoadFile(file)));
  }
}

TEST_F(MkpackageTest, ImagesTheWizardCannotUseAreRefused) {
  const std::string output = File("kept.bin");
  const Bytes old = {1, 2, 3, 4, 5};
  // An output from an earlier run. Every command in this test names it as its output, and its five
  // bytes are compared once at the end.
  WriteAll(output, old);
  const std::string good = File("good.img");
  WriteAll(good, HeaderedImage(2000, "ARM1", 3));
  // A fixed seed gives the same file sizes and contents on every run, so a failure can be
  // repeated.
  std::mt19937 random(20240611);
  for (int round = 0; round < 4; ++round) {
    Bytes noise(100 + random() % 50000);
    for (auto& b : noise) b = static_cast<std::uint8_t>(random());
    const std::string file = File("random" + std::to_string(round) + ".img");
    WriteAll(file, noise);
    // Each noise file is tried as the first image and then as the second beside a good first one,
    // so a check made on just one of the two would be noticed.
    for (const std::string& arguments :
         {"--first '" + file + "'", "--first '" + good + "' --second '" + file + "'"}) {
      const Outcome run = Mkpackage(arguments + " --output '" + output + "'");
      EXPECT_EQ(run.status, 1) << arguments;
      EXPECT_NE(run.err.find("has no valid header"), std::string::npos) << run.err;
      EXPECT_TRUE(run.out.empty()) << "no sums for a package that was not made";
    }
  }
  const std::string tiny = File("tiny.img"), empty = File("empty.img");
  WriteAll(tiny, Bytes(10, 'x'));
  WriteAll(empty, {});
  // These files are refused before the header's contents matter: one is shorter than the 112-byte
  // header and the other has no bytes.
  struct Case {
    std::string arguments;
    std::string message;
  } cases[] = {
      {"--first '" + tiny + "'", "has 10 bytes, too few for its 112-byte header"},
      {"--first '" + good + "' --second '" + empty + "'",
       "the second image '" + empty + "' is empty"},
      {"--first '" + empty + "'", "is empty"},
  };
  for (const Case& c : cases) {
    const Outcome run = Mkpackage(c.arguments + " --output '" + output + "'");
    EXPECT_EQ(run.status, 1) << c.arguments;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << "\n" << run.err;
  }
  // By now eleven runs have been refused, two for each of four noise files and three from the
  // table. One that truncated the output before checking its input would show here.
  EXPECT_EQ(ReadAll(output), old) << "the earlier output is left as it was";
}

TEST_F(MkpackageTest, AnOutputThatIsAnInputIsRefusedAndTheImageKept) {
  const std::string first = File("victim.img"), second = File("second.img");
  const Bytes image = HeaderedImage(2000, "ARM1", 3);
  WriteAll(first, image);
  WriteAll(second, HeaderedImage(3000, "SHNF", 4));
  // Both links lead to the first image under names that have nothing in common with its own, so
  // comparing path strings would not reveal that the output is an input.
  const std::string hardLink = File("hard.img"), softLink = File("soft.img");
  ASSERT_EQ(link(first.c_str(), hardLink.c_str()), 0);
  ASSERT_EQ(symlink(first.c_str(), softLink.c_str()), 0);
  const std::string folder = first.substr(0, first.rfind('/'));
  // Puts "/." before the last slash, so "/tmp/a" becomes "/tmp/./a": a different string for the
  // same file.
  const std::string otherPath =
      folder + "/." + first.substr(first.rfind('/'));  // the same file by another path
  struct Case {
    const char* name;
    std::string arguments;
  } cases[] = {
      {"the same path", "--first '" + first + "' --output '" + first + "'"},
      {"another path", "--first '" + first + "' --output '" + otherPath + "'"},
      {"a hard link", "--first '" + first + "' --output '" + hardLink + "'"},
      {"a symbolic link", "--first '" + first + "' --output '" + softLink + "'"},
      {"the second image",
       "--first '" + second + "' --second '" + hardLink + "' --output '" + first + "'"},
  };
  // In the last case the first image is a separate file, while the second is the hard link to the
  // output. The check therefore has to cover both inputs.
  for (const Case& c : cases) {
    const Outcome run = Mkpackage(c.arguments);
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_NE(run.err.find("itself; nothing was written"), std::string::npos) << c.name << run.err;
    // Read back after each command, so damage is pinned to the case that caused it.
    EXPECT_EQ(ReadAll(first), image) << c.name << ": the image is left byte for byte";
  }
}

TEST_F(MkpackageTest, AnOutputLinkIsWrittenThrough) {
  // The target is registered too, because removing the link at the end would leave the file behind
  // it in place.
  const std::string image = File("image.img"), target = File("target.bin"), link = File("out.bin");
  WriteAll(image, HeaderedImage(2000, "ARM1", 3));
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);  // to a file not there yet
  const Outcome run = Mkpackage("--first '" + image + "' --output '" + link + "'");
  ASSERT_EQ(run.status, 0) << run.err;
  struct stat st {};
  // lstat looks at the link itself; stat would follow it and report a regular file in either case.
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
  EXPECT_FALSE(ReadAll(target).empty()) << "the package is where the link leads";
}

TEST_F(MkpackageTest, NumbersAreDecimalUnlessHexadecimal) {
  // A leading zero does not mean octal: "0200" is 200, not 128. "0x200" is 512, and "0X1F4" shows
  // that a capital X is accepted. A prefix without digits, a leading space and an exponent are
  // refused.
  struct Case {
    const char* size;
    std::uint32_t length;  // 0: refused
  } cases[] = {{"0200", 200}, {"0x200", 512}, {"0X1F4", 500}, {"0x", 0}, {" 300", 0}, {"3e2", 0}};
  for (const Case& c : cases) {
    const std::string output = File("size.bin");
    const Outcome run = Mkpackage(std::string("--synthetic --no-second --first-size '") + c.size +
                                  "' --output '" + output + "'");
    if (c.length == 0) {
      // A malformed command line ends with 2, while unusable image files end with 1 in the tests
      // above.
      EXPECT_EQ(run.status, 2) << c.size;
      EXPECT_NE(run.err.find("is not a valid number"), std::string::npos) << run.err;
      continue;
    }
    ASSERT_EQ(run.status, 0) << c.size << "\n" << run.err;
    Bytes bytes = ReadAll(output);
    PackageDescrambler descrambler;
    for (auto& b : bytes) b = descrambler.Descramble(b);
    // The first four descrambled bytes hold the first image's length, so this shows the value the
    // tool really used and not just that it accepted the text.
    EXPECT_EQ(norvane::platform::ReadLe32(bytes.data()), c.length) << c.size;
  }
}

// With an empty version text, a second image too small to hold one is written with a warning.
// ErrorsAreClearAndFail gives a short second image without clearing the text, and there it is an
// error.
TEST_F(MkpackageTest, AShortSecondImageIsWarnedAbout) {
  const std::string output = File("short.bin");
  const Outcome run =
      Mkpackage("--synthetic --second-size 1000 --version '' --output '" + output + "'");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("mkpackage: warning: the second image has 1000 bytes, too short to hold "
                         "a version text"),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(run.out.empty());
}

TEST_F(MkpackageTest, ErrorsAreClearAndFail) {
  const std::string output = File("never.bin");
  const std::string huge = File("huge.img");
  {
    std::ofstream(huge, std::ios::binary).put('\0');
    // Stretches the one-byte file to one byte more than the flash holds. The added part reads as
    // zeros and, on file systems with sparse files, takes almost no disk space.
    ASSERT_EQ(truncate(huge.c_str(), static_cast<off_t>(norvane::sim::kFlashSize) + 1), 0);
  }
  const std::string empty = File("empty.img");
  WriteAll(empty, {});
  struct Case {
    std::string arguments;
    std::string message;
  };
  const std::string to = " --output '" + output + "'";
  // The cases share one output path, so a single look at it after the loop covers them together.
  // The version text of 129 characters is one over the limit of 128.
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
           {"--synthetic" + to + " --colour", "unknown option --colour"},
           {"--synthetic --output", "needs a value"},
           {"--first '" + ::testing::TempDir() + "'" + to, "is a directory"},
           {"--first /dev/null" + to, "is not a regular file"},
       }) {
    const Outcome run = Mkpackage(c.arguments);
    // Asks just for a failure, as the table mixes bad command lines with bad input files, which
    // end with different statuses.
    EXPECT_NE(run.status, 0) << c.arguments;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << "\n" << run.err;
    EXPECT_TRUE(run.out.empty()) << c.arguments;
  }
  EXPECT_TRUE(ReadAll(output).empty()) << "nothing written on failure";
}

// Files in `folder`, hidden ones included.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  // A folder that cannot be opened gives an empty list, which the caller's comparison then counts
  // as a mismatch.
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  // readdir promises no order, so the names are sorted to make lists comparable.
  std::sort(names.begin(), names.end());
  return names;
}

// In a child process: `prepare` (which may change what only this child
// sees), then mkpackage with `args`, its standard error to `err`; then, where
// the folder is visible, what became of it, as "status=S same=0|1 alone=0|1"
// in `verdict`. The child's own status is kCannotPrepare when `prepare` failed.
constexpr int kCannotPrepare = 77;
// Forks twice. The outer child takes on the limit or the private mount, which the tool inherits,
// and stays alive to inspect the folder afterwards, since a private mount cannot be seen from the
// test process. Its findings come back through the verdict file.
int RunInChild(const std::function<bool()>& prepare, const std::vector<std::string>& args,
               const std::string& folder, const Bytes& old, const std::string& err,
               const std::string& verdict) {
  const pid_t child = fork();
  if (child == 0) {
    // _exit skips the exit handlers and the stdio buffers copied from the test process, which
    // would otherwise run or be written a second time.
    if (!prepare()) _exit(kCannotPrepare);
    const pid_t tool = fork();
    if (tool == 0) {
      // The callers' error file lies outside the limited folder, so the message can be written
      // when that folder is full and does not count as a stray file in it.
      const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(fd, STDERR_FILENO);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      // The pointers refer to the strings in args, which live until execv replaces the process.
      // The list must end with a null pointer.
      std::vector<char*> argv = {const_cast<char*>(NORVANE_MKPACKAGE)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      // An ignored signal stays ignored across execv, so the default is set here and does not
      // depend on how the test itself was started.
      signal(SIGXFSZ, SIG_DFL);  // as a shell leaves it: the tool must see to it itself
      execv(NORVANE_MKPACKAGE, argv.data());
      // Reached when execv fails; the 127 then appears as the status in the verdict.
      _exit(127);
    }
    int raw = 0;
    waitpid(tool, &raw, 0);
    // A tool killed by a signal shows as 128 plus its number, for example 137 for signal 9, so it
    // cannot pass for an orderly exit with 1.
    const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    const bool same = ReadAll(folder + "/package.bin") == old;
    // Fails if the tool leaves a partly written or temporary file beside the package.
    const bool alone = FilesIn(folder) == std::vector<std::string>{"package.bin"};
    const std::string text = "status=" + std::to_string(status) + " same=" + (same ? "1" : "0") +
                             " alone=" + (alone ? "1" : "0");
    WriteAll(verdict, Bytes(text.begin(), text.end()));
    _exit(0);
  }
  int raw = 0;
  waitpid(child, &raw, 0);
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST_F(MkpackageTest, AFailedWriteLeavesTheEarlierPackageAsItWas) {
  // Each limit must leave room for the old package of 16 + 20000 + 20000 + 4 = 40020 bytes and
  // stop the new one of 6000020. Mounting needs privileges; where they are refused, the function
  // returns false and the case is skipped.
  struct Case {
    const char* name;
    std::function<bool(const std::string& folder)> limit;  // in the child
    const char* reason;
  } cases[] = {
      {"a file-size limit",
       [](const std::string&) {
         // Sets the soft and the hard limit to 65536 bytes. The limit passes through fork and
         // execv, so it applies to the tool as well.
         const rlimit limit{64 * 1024, 64 * 1024};
         return setrlimit(RLIMIT_FSIZE, &limit) == 0;
       },
       "File too large"},
      {"a full file system",
       [](const std::string& folder) {
         // A small tmpfs of its own over the folder, seen by this child only.
         return unshare(CLONE_NEWNS) == 0 &&
                mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k") == 0;
       },
       "No space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/mkpackage-full-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // The tmpfs covers just the inner folder. The old package, the error text and the verdict stay
    // in the outer one, where the test process can read them.
    const std::string base = pattern, folder = base + "/out";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string old = base + "/old.bin", err = base + "/stderr", verdict = base + "/verdict";
    // The earlier, good package: small enough to fit under either limit.
    ASSERT_EQ(
        Mkpackage("--synthetic --first-size 20000 --second-size 20000 --version '' --output '" +
                  old + "'")
            .status,
        0);
    const Bytes oldBytes = ReadAll(old);
    ASSERT_FALSE(oldBytes.empty());
    // The new package, of some megabytes, cannot be written whole.
    const int child = RunInChild(
        [&] {
          // The limit comes first because a new mount hides whatever the folder held before. The
          // package is read back since WriteAll does not report failure.
          if (!c.limit(folder)) return false;
          WriteAll(folder + "/package.bin", oldBytes);
          return ReadAll(folder + "/package.bin") == oldBytes;
        },
        {"--synthetic", "--first-size", "3000000", "--second-size", "3000000", "--version", "",
         "--output", folder + "/package.bin"},
        folder, oldBytes, err, verdict);
    // An environment that cannot set up the limit does not fail the test; the clean-up below still
    // runs.
    if (child == kCannotPrepare) {
      std::printf("skipped: %s cannot be made here\n", c.name);
    } else {
      EXPECT_EQ(child, 0);
      const Bytes v = ReadAll(verdict);
      EXPECT_EQ(std::string(v.begin(), v.end()), "status=1 same=1 alone=1")
          << "mkpackage ends with 1, the earlier package is there byte for byte, no other file";
      const Bytes e = ReadAll(err);
      // The system's own text for the error has to reach the user, so a general "cannot write"
      // would not be enough.
      EXPECT_NE(std::string(e.begin(), e.end()).find(c.reason), std::string::npos)
          << std::string(e.begin(), e.end());
    }
    // With the tmpfs, the package vanished together with the child's mount, and its removal here
    // simply fails. The files go before the folders because rmdir takes empty ones alone, the
    // inner before the outer.
    for (const std::string& f : {folder + "/package.bin", old, err, verdict})
      std::remove(f.c_str());
    rmdir(folder.c_str());
    rmdir(base.c_str());
  }
}

}  // namespace
