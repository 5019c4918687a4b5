// mkpackage's files: the images it reads and the package it writes. The
// package replaces an earlier one only once it is whole on disk, so a full
// disk or a size limit leaves the earlier package as it was.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "tools/package_builder.h"

namespace norvane::tools {

// Which file a path leads to: the same device and inode is the same file,
// whatever path or hard link leads there.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The image in the regular file at `path`, at most kMaxImageSize bytes, with
// the identity of the file that was read. False, with `error` saying why, for
// anything else.
bool ReadImageFile(const std::string& path, Bytes* out, std::string* error,
                   FileIdentity* identity = nullptr);

// The identity of the file at `path` (followed through links), if any.
std::optional<FileIdentity> IdentityOf(const std::string& path);

// The file that writing to `path` replaces: `path` itself, or, for a symbolic
// link, the file it leads to (the link stays). False, with `error`, when a
// link cannot be followed.
bool WriteTarget(const std::string& path, std::string* target, std::string* error);

// Writes `bytes` to a new file in the folder of `path`, flushes it to the
// disk and renames it over `path`; the new file takes the mode of the file it
// replaces (else the usual one under the umask). On any failure the new file
// is removed and `path` is left as it was. SIGXFSZ must be ignored, so that a
// file-size limit fails the write (EFBIG) instead of ending the process.
bool WriteFileReplacing(const std::string& path, const Bytes& bytes, std::string* error);

}  // namespace norvane::tools
