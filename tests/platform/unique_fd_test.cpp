// A descriptor held by UniqueFd is closed exactly once, by whoever owns it
// last, and Close() tells what close said.
#include "platform/fd/unique_fd.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <utility>

namespace norvane::platform {
namespace {

bool IsOpen(int fd) {
  return fcntl(fd, F_GETFD) != -1;
}

struct Pipe {
  Pipe() { EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0); }
  ~Pipe() {
    for (int fd : fds) {
      if (IsOpen(fd)) close(fd);
    }
  }
  int fds[2] = {-1, -1};
};

TEST(UniqueFd, ClosesOnceWhateverWayItsOwnerLeaves) {
  Pipe p;
  {
    UniqueFd a(p.fds[0]);
    UniqueFd b(std::move(a));
    EXPECT_FALSE(a);
    EXPECT_EQ(a.Get(), -1);
    ASSERT_TRUE(b);
    UniqueFd c;
    c = std::move(b);
    EXPECT_EQ(c.Get(), p.fds[0]);
    EXPECT_TRUE(IsOpen(p.fds[0]));
  }
  EXPECT_FALSE(IsOpen(p.fds[0]));

  // Reset closes the old descriptor and keeps errno as it was.
  UniqueFd d(p.fds[1]);
  errno = EAGAIN;
  d.Reset();
  EXPECT_EQ(errno, EAGAIN);
  EXPECT_FALSE(IsOpen(p.fds[1]));
  EXPECT_FALSE(d);
}

TEST(UniqueFd, ReleaseGivesTheDescriptorAwayOpen) {
  Pipe p;
  int released = -1;
  {
    UniqueFd a(p.fds[0]);
    released = a.Release();
    EXPECT_FALSE(a);
  }
  EXPECT_EQ(released, p.fds[0]);
  EXPECT_TRUE(IsOpen(p.fds[0]));
}

TEST(UniqueFd, CloseReportsWhatCloseSaid) {
  Pipe p;
  UniqueFd a(p.fds[0]);
  EXPECT_EQ(a.Close(), 0);
  EXPECT_FALSE(IsOpen(p.fds[0]));
  EXPECT_EQ(a.Close(), 0) << "nothing held, nothing closed twice";

  // A descriptor that is no longer open: close fails, and says so.
  UniqueFd stale(p.fds[1]);
  ASSERT_EQ(close(p.fds[1]), 0);
  errno = 0;
  EXPECT_EQ(stale.Close(), -1);
  EXPECT_EQ(errno, EBADF);
  EXPECT_FALSE(stale);
}

}  // namespace
}  // namespace norvane::platform
