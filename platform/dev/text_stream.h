// The C library's text-mode file stream as the platform has it: buffered, and
// each line feed written is stored as CR LF.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>

namespace norvane::platform {

class TextStream {
 public:
  // Creates the file behind a DOS path anew ("c:\NAME", see MachinePrefix),
  // replacing an earlier file of that name, readable by its owner only. The
  // machine prefix is created when missing. Nothing when the path maps to no
  // file or the file cannot be created; the reason is in errno.
  static std::unique_ptr<TextStream> Create(const char* dosPath);

  ~TextStream();
  TextStream(const TextStream&) = delete;
  TextStream& operator=(const TextStream&) = delete;

  // False once anything failed to be written; the stream stays failed.
  bool Write(const char* text);
  bool Write(const char* data, std::size_t size);
  bool Flush();

 private:
  explicit TextStream(std::FILE* file) : file_(file) {}
  std::FILE* file_;
  bool failed_ = false;
};

}  // namespace norvane::platform
