// The machine prefix's lock: one holder at a time, named to the next comer,
// free again when the holder lets go.
#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>

#include "platform/dev/prefix_lock.h"
#include "platform/prefix/machine_prefix.h"
#include "tests/link/support.h"

namespace {

using namespace norvane::platform;
using norvane::linktest::TempPrefix;
using norvane::linktest::WriteWholeFile;

// Both attempts come from this one process, so the lock must refuse even its own holder, which a
// POSIX record lock (fcntl) would not do. That is also why the process named in the refusal is
// getpid().
TEST(PrefixLock, OneHolderAtATime) {
  TempPrefix prefix;
  std::unique_ptr<PrefixLock> first, second;
  std::string why;
  ASSERT_EQ(PrefixLock::Take(&first, &why), PrefixLock::Outcome::kTaken) << why;
  EXPECT_EQ(PrefixLock::Take(&second, &why), PrefixLock::Outcome::kHeld);
  EXPECT_EQ(second, nullptr);
  EXPECT_NE(why.find(MachinePrefix::Root() + " is in use by another wizard (process " +
                     std::to_string(getpid()) + ")"),
            std::string::npos)
      << why;
  // Destroying the object is what lets go. The refused attempt left `second` null, so it can be
  // used again.
  first.reset();
  EXPECT_EQ(PrefixLock::Take(&second, &why), PrefixLock::Outcome::kTaken) << "let go: " << why;
}

TEST(PrefixLock, APrefixThatCannotHoldALockLetsTheWizardGoOn) {
  TempPrefix prefix;
  ASSERT_TRUE(MachinePrefix::Ensure());
  const std::string parent = MachinePrefix::Root() + "/file";
  // Nothing can be created below a regular file, not even by root, so this case holds whoever runs
  // the test, unlike one built on permissions.
  ASSERT_TRUE(WriteWholeFile(parent, "not a folder"));
  setenv("NORVANE_PREFIX", (parent + "/prefix").c_str(), 1);
  std::unique_ptr<PrefixLock> lock;
  std::string why;
  // Kept apart from kHeld: nobody else has the prefix, so the caller can tell this from a real
  // conflict.
  EXPECT_EQ(PrefixLock::Take(&lock, &why), PrefixLock::Outcome::kUnusable);
  EXPECT_NE(why.find(parent + "/prefix"), std::string::npos) << why;
}

}  // namespace
