// Fresh memory that the handset is about to fill block by block (the flash,
// the image kept for the report): its pages are made up front in one call,
// not one page fault at a time between a block's answer and the next block.
#pragma once

#include <cstddef>

namespace norvane::sim {

// Asks the kernel to map the whole pages of [storage, storage + size)
// writable now. The contents stay as they are; without the kernel's support
// nothing happens and the pages come on first touch as before.
void PopulateForWriting(void* storage, std::size_t size);

}  // namespace norvane::sim
