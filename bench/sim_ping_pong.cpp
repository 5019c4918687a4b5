#include "bench/sim_ping_pong.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <vector>

#include "bench/quiet_window.h"
#include "bench/sim_process.h"
#include "bench/stopwatch.h"
#include "package/download_image.h"
#include "platform/clock/clock.h"
#include "platform/prefix/machine_prefix.h"
#include "protocol/block_frame.h"
#include "protocol/ver_up_controller.h"
#include "tools/package_builder.h"

namespace norvane::bench {
namespace {

constexpr unsigned kDataPort = 5;
// The page's pause before "reboot loader", as in the version-up.
constexpr std::uint32_t kLoaderRestartPauseMs = 2400;
constexpr int kAnswerBoundMs = 5000;
constexpr int kTriesPerFrame = 10;

// The frames of an image of `blocks` blocks: its 128-byte header block, then
// 1024 bytes each. Its tag and address keep it clear of the transfer's gap.
std::vector<protocol::BlockFrame> Frames(std::uint32_t blocks, std::string* error) {
  tools::ImageLayout layout;
  layout.size = protocol::kHeaderBlockSize + blocks * protocol::kBlockDataSize;
  layout.tag = "SHNF";
  layout.address = 0x02000000;
  const tools::Bytes bytes = tools::MakeImage(layout, error);
  if (bytes.empty()) return {};
  package::DownLoadImage image;
  image.SetData(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  std::vector<protocol::BlockFrame> frames;
  frames.reserve(blocks);
  frames.push_back(protocol::BuildBlockFrame(image.GetData(), 1, protocol::kHeaderBlockSize));
  for (std::uint32_t b = 1; b < blocks; ++b) {
    const std::uint32_t offset = protocol::kHeaderBlockSize + (b - 1) * protocol::kBlockDataSize;
    if (offset + protocol::kBlockDataSize > image.GetLength()) break;
    frames.push_back(protocol::BuildBlockFrame(
        image.GetData() + offset, static_cast<std::uint8_t>(b + 1), protocol::kBlockDataSize));
  }
  return frames;
}

// The next byte from `fd` within the bound; -1 for none.
int ReadByte(int fd) {
  pollfd p{fd, POLLIN, 0};
  int ready = 0;
  while ((ready = ::poll(&p, 1, kAnswerBoundMs)) < 0 && errno == EINTR) {
  }
  if (ready != 1) return -1;
  std::uint8_t byte = 0;
  ssize_t n = 0;
  while ((n = ::read(fd, &byte, 1)) < 0 && errno == EINTR) {
  }
  return n == 1 ? byte : -1;
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The handset brought into its loader, as the version check leaves it.
bool IntoTheLoader(std::string* error) {
  QuietWindow window;
  protocol::VerUpController& controller = protocol::VerUpController::Instance();
  std::string version;
  bool ok = controller.SendResetHeader(window.hwnd()) == common::RESULT_OK;
  if (ok) platform::Sleep(kLoaderRestartPauseMs);
  ok = ok && controller.RebootLoader(window.hwnd()) == common::RESULT_OK &&
       controller.ReadVersion(window.hwnd(), version) == common::RESULT_OK;
  controller.ReleaseLink();
  if (!ok) *error = "the handset did not come into its loader for the bound";
  return ok;
}

}  // namespace

double SimPingPongSeconds(const std::string& simProgram, const std::string& folder,
                          std::uint32_t blocks, std::uint32_t pauseMs, std::string* error) {
  const std::vector<protocol::BlockFrame> frames = Frames(blocks, error);
  if (frames.size() != blocks) {
    if (error->empty()) *error = "no image for the bound";
    return -1;
  }
  SimulatedHandset handset;
  if (!handset.Start(simProgram, folder, error) || !IntoTheLoader(error)) return -1;
  const std::string port = platform::MachinePrefix::DosDevice(kDataPort);
  const int fd = ::open(port.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    *error = "the bound cannot open " + port;
    return -1;
  }
  termios tio{};
  if (::tcgetattr(fd, &tio) == 0) {
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);
  }
  // The loader asks for block 1 as soon as the port is opened.
  int byte = 0;
  while ((byte = ReadByte(fd)) >= 0 && byte != protocol::kNak) {
  }
  double seconds = -1;
  if (byte == protocol::kNak) {
    const Stopwatch watch;
    std::uint32_t done = 0;
    for (const protocol::BlockFrame& frame : frames) {
      // A NAK asks for the frame again, as the transfer sends it again: the
      // loader gives up a frame that arrives in pieces too far apart, and
      // goes on asking for block 1 until it has it (it takes a repeat once).
      int tries = 0;
      do {
        if (!WriteAll(fd, frame.data(), frame.size())) break;
        platform::Sleep(pauseMs);
        byte = ReadByte(fd);
      } while (byte == protocol::kNak && ++tries < kTriesPerFrame);
      if (byte != protocol::kAck) break;
      ++done;
    }
    if (done == blocks) {
      seconds = watch.Seconds();
    } else {
      *error =
          "the handset answered block " + std::to_string(done + 1) + " of the bound without ACK";
    }
  } else {
    *error = "the loader did not ask for the bound's first block";
  }
  ::close(fd);
  handset.Stop();
  return seconds;
}

}  // namespace norvane::bench
