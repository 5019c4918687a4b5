// Large buffers that are written once from end to end (the package's working
// copy and the images) fault in a 4 KiB page at a time: 5,000 faults for
// 20 MB, more time than copying the bytes. Asking for 2 MiB pages makes it ten.
#pragma once

#include <cstddef>

namespace norvane::platform {

// Asks the kernel to back the whole 2 MiB pages inside [data, data + size)
// with huge pages when they are first touched. A hint only: the bytes stay as
// they are, and nothing happens for a buffer that holds no whole 2 MiB page or
// on a kernel that does not take the hint.
void AdviseHugePages(void* data, std::size_t size);

}  // namespace norvane::platform
