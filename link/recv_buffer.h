// A ring of received bytes with a lock of its own: the serial read thread
// puts, the protocol side gets without ever waiting.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace norvane::link {

class RecvBuffer {
 public:
  explicit RecvBuffer(int capacity);
  RecvBuffer(const RecvBuffer&) = delete;
  RecvBuffer& operator=(const RecvBuffer&) = delete;

  // Stores bytes in order until the ring is full; the rest is dropped.
  // Returns the number stored.
  int Put(const std::uint8_t* data, int count);
  // Takes up to `maximum` of the oldest bytes; 0 when nothing waits.
  int Get(std::uint8_t* destination, int maximum);
  void Clear();

 private:
  // An index moved on by at most the capacity, back into the ring.
  int Wrapped(int index) const { return index >= capacity ? index - capacity : index; }

  const int capacity;
  const std::unique_ptr<std::uint8_t[]> storage;
  int readIndex = 0;
  int writeIndex = 0;
  // Written under the lock; read without it only to see that nothing waits.
  std::atomic<int> count = 0;
  std::mutex lock;  // guards the indices, the count's changes and the stored bytes
};

}  // namespace norvane::link
