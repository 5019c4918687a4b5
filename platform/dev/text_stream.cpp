#include "platform/dev/text_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/fd/unique_fd.h"
#include "platform/prefix/machine_prefix.h"

namespace norvane::platform {

std::unique_ptr<TextStream> TextStream::Create(const char* dosPath) {
  if (dosPath == nullptr) {
    errno = EINVAL;
    return nullptr;
  }
  const auto path = MachinePrefix::DosPath(dosPath);
  if (!path) {
    errno = ENOENT;
    return nullptr;
  }
  MachinePrefix::Ensure();
  // Replacing by unlink and exclusive creation gives a file of ours with mode
  // 0600 even when an earlier one had another mode, and never writes through
  // a symbolic link planted at that name.
  if (unlink(path->c_str()) != 0 && errno != ENOENT) return nullptr;
  UniqueFd fd(open(path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd) return nullptr;
  std::FILE* file = fdopen(fd.Get(), "w");
  if (file == nullptr) return nullptr;  // fd closes itself, errno kept
  fd.Release();                         // the stream owns it now
  return std::unique_ptr<TextStream>(new TextStream(file));
}

TextStream::~TextStream() {
  std::fclose(file_);
}

bool TextStream::Write(const char* text) {
  return text != nullptr ? Write(text, std::strlen(text)) : !failed_;
}

bool TextStream::Write(const char* data, std::size_t size) {
  if (failed_) return false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] != '\n') continue;
    if (std::fwrite(data + start, 1, i - start, file_) != i - start ||
        std::fwrite("\r\n", 1, 2, file_) != 2) {
      failed_ = true;
      return false;
    }
    start = i + 1;
  }
  if (std::fwrite(data + start, 1, size - start, file_) != size - start) failed_ = true;
  return !failed_;
}

bool TextStream::Flush() {
  if (!failed_ && std::fflush(file_) != 0) failed_ = true;
  return !failed_;
}

}  // namespace norvane::platform
