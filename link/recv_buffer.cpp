#include "link/recv_buffer.h"

#include <algorithm>
#include <cstring>

namespace norvane::link {

RecvBuffer::RecvBuffer(int capacity)
    : capacity(std::max(capacity, 0)), storage(new std::uint8_t[std::max(capacity, 1)]) {}

int RecvBuffer::Put(const std::uint8_t* data, int n) {
  if (data == nullptr || n <= 0) return 0;
  std::lock_guard guard(lock);
  const int stored = std::min(n, capacity - count);
  // At most two runs: up to the end of the ring, then from its start.
  const int first = std::min(stored, capacity - writeIndex);
  std::memcpy(storage.get() + writeIndex, data, static_cast<std::size_t>(first));
  std::memcpy(storage.get(), data + first, static_cast<std::size_t>(stored - first));
  writeIndex = (writeIndex + stored) % std::max(capacity, 1);
  count += stored;
  return stored;
}

int RecvBuffer::Get(std::uint8_t* destination, int maximum) {
  if (destination == nullptr || maximum <= 0) return 0;
  std::lock_guard guard(lock);
  const int taken = std::min(maximum, count);
  const int first = std::min(taken, capacity - readIndex);
  std::memcpy(destination, storage.get() + readIndex, static_cast<std::size_t>(first));
  std::memcpy(destination + first, storage.get(), static_cast<std::size_t>(taken - first));
  readIndex = (readIndex + taken) % std::max(capacity, 1);
  count -= taken;
  return taken;
}

void RecvBuffer::Clear() {
  std::lock_guard guard(lock);
  readIndex = 0;
  writeIndex = 0;
  count = 0;
}

}  // namespace norvane::link
