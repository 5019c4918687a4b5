/*
 * Times a lockstep exchange over a pty pair: each frame sent on the slave must be answered from
 * the master before the next one goes out. The direct variant polls for the answer in the sending
 * thread; the relayed one has a reader thread count answers under a mutex and wake the sender. An
 * exchange that breaks off gives a negative result, and each thread is joined before the
 * descriptor it reads is closed.
 */
#include "bench/ping_pong.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "bench/stopwatch.h"
#include "platform/clock/clock.h"

namespace norvane::bench {
namespace {

// Without raw mode the line discipline would echo, translate or hold back bytes of the frame.
void MakeRaw(int fd) {
  termios tio{};
  if (::tcgetattr(fd, &tio) == 0) {
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);
  }
}

// Reads whole frames and answers each with one byte, `blocks` times.
void Respond(int master, std::uint32_t blocks) {
  std::uint8_t frame[kFrameBytes];
  const std::uint8_t ack = 0x06;
  for (std::uint32_t b = 0; b < blocks; ++b) {
    std::size_t got = 0;
    while (got < kFrameBytes) {
      // A read may return part of a frame, say 1000 bytes and then 28, so the pieces are gathered
      // before the one answer.
      const ssize_t n = ::read(master, frame + got, kFrameBytes - got);
      // Closing the slave makes a blocked read fail, which ends the thread here.
      if (n <= 0) return;
      got += static_cast<std::size_t>(n);
    }
    if (::write(master, &ack, 1) != 1) return;
  }
}

// A pty pair in raw mode: the master for the responder, the slave for the
// sender. False when none can be made.
bool OpenPair(int* master, int* slave) {
  *master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (*master < 0) return false;
  const char* name =
      ::grantpt(*master) == 0 && ::unlockpt(*master) == 0 ? ::ptsname(*master) : nullptr;
  *slave = name != nullptr ? ::open(name, O_RDWR | O_NOCTTY) : -1;
  if (*slave < 0) {
    ::close(*master);
    return false;
  }
  MakeRaw(*master);
  MakeRaw(*slave);
  return true;
}

// The product is cut to 8 bits: byte 36 is 252, byte 37 is 259 - 256 = 3. As 7 is odd, the frame
// holds every byte value, control characters included.
void FillFrame(std::uint8_t* frame) {
  for (std::uint32_t i = 0; i < kFrameBytes; ++i) frame[i] = static_cast<std::uint8_t>(i * 7);
}

// Waits in poll for the byte that answers a frame; false when none came
// within 5 s.
bool AwaitAnswer(int fd) {
  pollfd p{fd, POLLIN, 0};
  int ready = 0;
  while ((ready = ::poll(&p, 1, 5000)) < 0 && errno == EINTR) {
  }
  if (ready != 1) return false;
  std::uint8_t answer = 0;
  ssize_t n = 0;
  while ((n = ::read(fd, &answer, 1)) < 0 && errno == EINTR) {
  }
  return n == 1;
}

bool SendFrame(int fd, const std::uint8_t* frame) {
  ssize_t n = 0;
  while ((n = ::write(fd, frame, kFrameBytes)) < 0 && errno == EINTR) {
  }
  // A short write counts as failure, since the responder would go on waiting for the rest.
  return n == static_cast<ssize_t>(kFrameBytes);
}

}  // namespace

double PingPongSeconds(std::uint32_t blocks, std::uint32_t pauseMs, double* senderCpuSeconds) {
  int master = -1, slave = -1;
  if (!OpenPair(&master, &slave)) return -1;
  std::uint8_t frame[kFrameBytes];
  FillFrame(frame);
  std::thread responder(Respond, master, blocks);
  // Read in the sending thread, so the responder's CPU time stays out.
  const double cpuBefore = ThreadCpuSeconds();
  const Stopwatch watch;
  std::uint32_t done = 0;
  while (done < blocks && SendFrame(slave, frame)) {
    platform::Sleep(pauseMs);
    if (!AwaitAnswer(slave)) break;
    ++done;
  }
  const double seconds = watch.Seconds();
  if (senderCpuSeconds != nullptr) *senderCpuSeconds = ThreadCpuSeconds() - cpuBefore;
  ::close(slave);  // ends a responder left waiting
  responder.join();
  ::close(master);
  return done == blocks ? seconds : -1;
}

double RelayedPingPongSeconds(std::uint32_t blocks, std::uint32_t pauseMs) {
  int master = -1, slave = -1;
  if (!OpenPair(&master, &slave)) return -1;
  std::uint8_t frame[kFrameBytes];
  FillFrame(frame);
  std::thread responder(Respond, master, blocks);
  std::mutex mutex;
  std::condition_variable arrived;
  std::uint32_t answers = 0;
  std::thread reader([&] {
    for (std::uint32_t b = 0; b < blocks; ++b) {
      if (!AwaitAnswer(slave)) break;
      {
        std::lock_guard lock(mutex);
        ++answers;
      }
      arrived.notify_all();
    }
  });
  const Stopwatch watch;
  std::uint32_t done = 0;
  while (done < blocks && SendFrame(slave, frame)) {
    platform::Sleep(pauseMs);
    // `answers` is a count, so an answer that came during the pause is not lost: the predicate
    // already holds and the wait returns at once.
    std::unique_lock lock(mutex);
    // Bounded like the direct sender's poll: a lost answer ends the run.
    if (!arrived.wait_for(lock, std::chrono::seconds(5), [&] { return answers > done; })) break;
    ++done;
  }
  const double seconds = watch.Seconds();
  // The reader still polls the slave, so it is joined before the close; after a broken run it
  // leaves by its own 5 s timeout.
  reader.join();
  ::close(slave);
  responder.join();
  ::close(master);
  return done == blocks ? seconds : -1;
}

}  // namespace norvane::bench
