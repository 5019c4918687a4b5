#include "bench/ping_pong.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <thread>

#include "bench/stopwatch.h"

namespace norvane::bench {
namespace {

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
      const ssize_t n = ::read(master, frame + got, kFrameBytes - got);
      if (n <= 0) return;
      got += static_cast<std::size_t>(n);
    }
    if (::write(master, &ack, 1) != 1) return;
  }
}

}  // namespace

double PingPongSeconds(std::uint32_t blocks) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) return -1;
  const char* name =
      ::grantpt(master) == 0 && ::unlockpt(master) == 0 ? ::ptsname(master) : nullptr;
  const int slave = name != nullptr ? ::open(name, O_RDWR | O_NOCTTY) : -1;
  if (slave < 0) {
    ::close(master);
    return -1;
  }
  MakeRaw(master);
  MakeRaw(slave);

  std::uint8_t frame[kFrameBytes];
  for (std::uint32_t i = 0; i < kFrameBytes; ++i) frame[i] = static_cast<std::uint8_t>(i * 7);
  std::thread responder(Respond, master, blocks);
  const Stopwatch watch;
  for (std::uint32_t b = 0; b < blocks; ++b) {
    if (::write(slave, frame, kFrameBytes) != static_cast<ssize_t>(kFrameBytes)) break;
    pollfd p{slave, POLLIN, 0};
    if (::poll(&p, 1, 5000) != 1) break;
    std::uint8_t answer = 0;
    if (::read(slave, &answer, 1) != 1) break;
  }
  const double seconds = watch.Seconds();
  ::close(slave);  // ends a responder left waiting
  responder.join();
  ::close(master);
  return seconds;
}

}  // namespace norvane::bench
