// What a forked child wrote into a pipe, and how it ended: for the tests that
// run a program, or a part of it, in a child of their own.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace norvane::testsupport {

struct ChildResult {
  int status = -1;  // the exit status; -1 when a signal ended it (a time or memory limit)
  std::string output;
};

// Reads the child's end of the pipe until the child's side closes, closes it
// and waits for the child. The parent must have closed its copy of the write
// end first, or this never sees the end.
inline ChildResult CollectChild(pid_t pid, int readFd) {
  ChildResult result;
  char buffer[4096];
  for (ssize_t n; (n = ::read(readFd, buffer, sizeof buffer)) > 0;) result.output.append(buffer, n);
  ::close(readFd);
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace norvane::testsupport
