/*
 * Walks a folder tree with nftw and lists each folder whose mode is not 0700 and each regular file
 * whose mode is not 0600.
 */
#include "tests/reliability/private_modes.h"

#include <ftw.h>
#include <sys/stat.h>

#include <cstdio>

namespace norvane::reliability {
namespace {

// nftw passes its callback no argument of the caller's, so the list travels here, set only during
// a walk.
thread_local std::vector<std::string>* found = nullptr;

int Visit(const char* path, const struct stat* st, int kind, FTW*) {
  const unsigned mode = st->st_mode & 07777;
  char text[32];
  std::snprintf(text, sizeof text, " has mode %04o", mode);
  if (kind == FTW_D && mode != 0700) found->push_back(std::string("folder ") + path + text);
  if (kind == FTW_F && S_ISREG(st->st_mode) && mode != 0600) {
    found->push_back(std::string("file ") + path + text);
  }
  return 0;
}

}  // namespace

std::vector<std::string> CheckPrivateModes(const std::string& root) {
  std::vector<std::string> v;
  struct stat st {};
  if (lstat(root.c_str(), &st) != 0) return v;
  found = &v;
  nftw(root.c_str(), Visit, 16, FTW_PHYS);
  found = nullptr;
  return v;
}

}  // namespace norvane::reliability
