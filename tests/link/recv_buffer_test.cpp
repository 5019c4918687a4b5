// The receive ring.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "link/recv_buffer.h"
#include "tests/link/support.h"

namespace {

using norvane::link::RecvBuffer;
using norvane::linktest::Bytes;

// Values count up from `from` and wrap at 256, so element 256 equals element 0 again. Sequences
// built with successive starts join up without a gap, which the wrap test relies on.
Bytes Sequence(std::size_t size, int from = 0) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(from + int(i));
  return bytes;
}

TEST(RecvBuffer, KeepsTheFirst4096Of5000) {
  RecvBuffer buffer(4096);
  const Bytes chunk = Sequence(5000);
  // Put returns how many bytes it took. On overflow the oldest stay and the last 904 of the 5000
  // are dropped.
  EXPECT_EQ(buffer.Put(chunk.data(), 5000), 4096);
  EXPECT_EQ(buffer.Put(chunk.data(), 1), 0) << "full";
  Bytes out(5000);
  EXPECT_EQ(buffer.Get(out.data(), 5000), 4096);
  out.resize(4096);
  EXPECT_EQ(out, Bytes(chunk.begin(), chunk.begin() + 4096));
  EXPECT_EQ(buffer.Get(out.data(), 1), 0);
}

TEST(RecvBuffer, GetByOneTakesTheOldestFirst) {
  RecvBuffer buffer(4096);
  const Bytes three = {0x0a, 0xff, 0x00};
  buffer.Put(three.data(), 3);
  for (std::uint8_t expected : three) {
    // 0x55 is none of the three values, so a Get that reports 1 without storing a byte is noticed.
    std::uint8_t byte = 0x55;
    ASSERT_EQ(buffer.Get(&byte, 1), 1);
    EXPECT_EQ(byte, expected);
  }
  std::uint8_t byte = 0;
  EXPECT_EQ(buffer.Get(&byte, 1), 0);
}

TEST(RecvBuffer, KeepsArrivalOrderAcrossTheWrap) {
  RecvBuffer buffer(8);
  Bytes out(8);
  buffer.Put(Sequence(6).data(), 6);
  ASSERT_EQ(buffer.Get(out.data(), 4), 4);
  // Bytes 4 and 5 are still waiting, so of 6 to 12 only 6 to 11 fit. The next Get must then return
  // 4 to 11 in one piece, though they lie across the end of the ring.
  EXPECT_EQ(buffer.Put(Sequence(7, 6).data(), 7), 6) << "room for 6: two waiting in 8";
  ASSERT_EQ(buffer.Get(out.data(), 8), 8);
  EXPECT_EQ(out, Sequence(8, 4));
}

// The smallest rings wrap on every byte: each index must come back to the
// start, and a ring without room takes nothing and gives nothing.
TEST(RecvBuffer, TheSmallestRingsWrapOnEveryByte) {
  for (const int capacity : {0, 1, 2}) {
    SCOPED_TRACE(capacity);
    RecvBuffer buffer(capacity);
    const Bytes bytes = Sequence(7);
    for (std::uint8_t expected : bytes) {
      const int put = buffer.Put(&expected, 1);
      EXPECT_EQ(put, capacity > 0 ? 1 : 0);
      std::uint8_t byte = 0x55;
      // Get must return just what Put took: 1 byte, or 0 when the capacity is 0.
      EXPECT_EQ(buffer.Get(&byte, 1), put);
      if (put == 1) {
        EXPECT_EQ(byte, expected);
      }
    }
    std::uint8_t byte = 0;
    EXPECT_EQ(buffer.Get(&byte, 1), 0);
  }
}

TEST(RecvBuffer, ClearDiscardsEverything) {
  RecvBuffer buffer(8);
  buffer.Put(Sequence(5).data(), 5);
  buffer.Clear();
  std::uint8_t byte = 0;
  EXPECT_EQ(buffer.Get(&byte, 1), 0);
  EXPECT_EQ(buffer.Put(Sequence(8).data(), 8), 8);
}

TEST(RecvBuffer, OneThreadPutsWhileAnotherGets) {
  RecvBuffer buffer(64);
  constexpr int kTotal = 200000;
  std::thread producer([&] {
    int sent = 0;
    while (sent < kTotal) {
      std::uint8_t chunk[13];
      const int n = std::min(13, kTotal - sent);
      for (int i = 0; i < n; ++i) chunk[i] = static_cast<std::uint8_t>(sent + i);
      // Only the bytes taken advance `sent`, so the next chunk starts at the first byte refused.
      sent += buffer.Put(chunk, n);  // what does not fit is sent again
    }
  });
  int received = 0;
  // Failures are collected here and checked after join(): leaving the test early would destroy a
  // running std::thread, which terminates the process.
  bool inOrder = true;
  while (received < kTotal) {
    std::uint8_t out[16];
    const int n = buffer.Get(out, 16);
    for (int i = 0; i < n; ++i) inOrder &= out[i] == static_cast<std::uint8_t>(received + i);
    received += n;
  }
  producer.join();
  EXPECT_TRUE(inOrder);
}

}  // namespace
