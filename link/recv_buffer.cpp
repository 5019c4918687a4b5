#include "link/recv_buffer.h"

#include <algorithm>
#include <cstring>

namespace norvane::link {

RecvBuffer::RecvBuffer(int size)
    : capacity(std::max(size, 0)), storage(new std::uint8_t[std::max(size, 1)]) {}

int RecvBuffer::Put(const std::uint8_t* data, int n) {
  if (data == nullptr || n <= 0) return 0;
  std::lock_guard guard(lock);
  const int stored = std::min(n, capacity - count.load(std::memory_order_relaxed));
  if (stored == 0) return 0;
  // At most two runs: up to the end of the ring, then from its start.
  const int first = std::min(stored, capacity - writeIndex);
  std::memcpy(storage.get() + writeIndex, data, static_cast<std::size_t>(first));
  if (stored > first)
    std::memcpy(storage.get(), data + first, static_cast<std::size_t>(stored - first));
  writeIndex = Wrapped(writeIndex + stored);
  count.store(count.load(std::memory_order_relaxed) + stored, std::memory_order_release);
  return stored;
}

int RecvBuffer::Get(std::uint8_t* destination, int maximum) {
  // Asked far more often than it holds anything: an empty ring costs no
  // lock. A Put under way is seen by the next Get (the putter wakes the
  // waiting reader once it is done).
  if (destination == nullptr || maximum <= 0 || count.load(std::memory_order_acquire) == 0)
    return 0;
  std::lock_guard guard(lock);
  const int taken = std::min(maximum, count.load(std::memory_order_relaxed));
  if (taken == 0) return 0;
  const int first = std::min(taken, capacity - readIndex);
  std::memcpy(destination, storage.get() + readIndex, static_cast<std::size_t>(first));
  if (taken > first)
    std::memcpy(destination + first, storage.get(), static_cast<std::size_t>(taken - first));
  readIndex = Wrapped(readIndex + taken);
  count.store(count.load(std::memory_order_relaxed) - taken, std::memory_order_release);
  return taken;
}

void RecvBuffer::Clear() {
  std::lock_guard guard(lock);
  readIndex = 0;
  writeIndex = 0;
  count.store(0, std::memory_order_release);
}

}  // namespace norvane::link
