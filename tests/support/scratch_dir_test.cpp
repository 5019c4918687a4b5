// The scratch folder is private and goes with everything in it, but never
// through a symbolic link: a prefix's dosdevices point at real devices.
#include "tests/support/scratch_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

namespace norvane::testsupport {
namespace {

TEST(ScratchDir, PrivateFreshAndGoneAfterwards) {
  ScratchDir outside("norvane-scratch-target");
  ASSERT_TRUE(outside.ok());
  std::ofstream(outside / "keep") << "still here";
  std::string path;
  {
    ScratchDir a("norvane-scratch");
    ScratchDir b("norvane-scratch");
    ASSERT_TRUE(a.ok());
    ASSERT_NE(a.path(), b.path());
    struct stat info {};
    ASSERT_EQ(stat(a.path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    path = a.path();
    ASSERT_EQ(mkdir((a / "dosdevices").c_str(), 0700), 0);
    std::ofstream(a / "dosdevices/file") << "x";
    ASSERT_EQ(symlink(outside.path().c_str(), (a / "dosdevices/com5").c_str()), 0);
  }
  EXPECT_NE(access(path.c_str(), F_OK), 0);
  EXPECT_EQ(access((outside / "keep").c_str(), F_OK), 0) << "the removal followed a link";
}

}  // namespace
}  // namespace norvane::testsupport
