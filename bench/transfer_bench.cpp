// Figure 2, transfer: an image of 20 MiB sent by XModemDownLoad over the
// system's link and its read thread, through a real pty pair, to the
// simulated handset's loader (served by a thread of this program, without
// latency), against the raw ping-pong of as many frames over another pty
// pair (1028 bytes out, one byte back, the sender waiting in poll). Both
// sides do the same work: the clock runs 1000 times faster, and the system's
// pause after every write (10 ms, so 10 µs) is made by the ping-pong's
// sender too. Both run in each repetition, one after the other, so that the
// machine's load of the moment weighs on both.
// Goals: at least 0.6 of the ping-pong's blocks per second; at least 0.9 of
// the blocks per second of the same ping-pong with the answer handed over by
// a reader thread, as the system's serial layer hands received bytes to the
// protocol (what one hand-over between threads costs: the limit of a design
// with a read thread); and at most 2.5 times the ping-pong sender's CPU time
// (user and system) per block for the host's side of the transfer (the
// thread that sends and the port's read thread: the whole process but the
// loader's thread).
//
// Google Benchmark's report (bench_transfer.log) also shows, not as a
// figure, the transfer to a far end that only answers (the host's own share
// of the gap; the rest is the handset's).
#include <benchmark/benchmark.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_prefix.h"
#include "bench/figures.h"
#include "bench/loader_on_pty.h"
#include "bench/ping_pong.h"
#include "bench/quiet_window.h"
#include "bench/stopwatch.h"
#include "link/comm_link.h"
#include "package/download_image.h"
#include "platform/clock/clock.h"
#include "platform/clock/real_clock.h"
#include "platform/prefix/machine_prefix.h"
#include "protocol/block_frame.h"
#include "protocol/ver_up_controller.h"
#include "protocol/xmodem_download.h"
#include "sim/program/pty_port.h"
#include "tools/package_builder.h"

namespace {

using namespace norvane;

constexpr int kDataPort = 5;
constexpr double kTimeScale = 1000;

// CPU time (user and system) of the whole process, in seconds.
double ProcessCpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The image, padded for transfer as the package's images are. Its tag and
// address keep it clear of the transfer's gap skip: every byte goes out.
const package::DownLoadImage& TheImage() {
  static const std::unique_ptr<package::DownLoadImage> image = [] {
    tools::ImageLayout layout;
    layout.size = 20u << 20;
    layout.tag = "SHNF";
    layout.address = 0x02000000;
    std::string error;
    const tools::Bytes bytes = tools::MakeImage(layout, &error);
    auto record = std::make_unique<package::DownLoadImage>();
    if (!bytes.empty()) record->SetData(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return record;
  }();
  return *image;
}

// Frames of the transfer: the header block and one per 1024 bytes after it.
std::uint32_t Blocks(const package::DownLoadImage& image) {
  return 1 + (image.GetLength() - 128) / 1024;
}

// The image sent by XModemDownLoad over `link`: its result, and the seconds
// it took in `seconds`.
common::ResultCode TimedDownload(link::CommLink& link, double* seconds) {
  const package::DownLoadImage& image = TheImage();
  bench::QuietWindow window;
  const bench::Stopwatch watch;
  protocol::XModemDownLoad transfer(window.hwnd(), link);
  const common::ResultCode result =
      transfer.Download(image.GetData(), image.GetLength(), false, image.IsOtherKindNotShnf(),
                        image.GetAddressBase());
  *seconds = watch.Seconds();
  return result;
}

// Seconds for one whole transfer of the image, or a negative value when it
// did not arrive byte for byte; the host side's CPU seconds in `hostCpu`.
double TransferSeconds(std::string* error, double* hostCpu) {
  error->clear();
  const package::DownLoadImage& image = TheImage();
  bench::LoaderOnPty loader(kDataPort);
  if (!loader.Start(error)) return -1;
  link::CommLink link;
  if (link.Open(kDataPort, protocol::kBaudRate) != common::RESULT_OK) {
    *error = "the link does not open the simulated data port";
    return -1;
  }
  double seconds = 0;
  const double processBefore = ProcessCpuSeconds();
  const double loaderBefore = loader.ServerCpuSeconds();
  const common::ResultCode result = TimedDownload(link, &seconds);
  *hostCpu = (ProcessCpuSeconds() - processBefore) - (loader.ServerCpuSeconds() - loaderBefore);
  if (result == common::RESULT_OK && !loader.WaitForImages(1, 5000)) {
    *error = "the loader did not take the end of the image within 5 s";
  }
  link.Close();
  const sim::HandsetReport report = loader.Stop();
  if (result != common::RESULT_OK) {
    *error = "the transfer failed with " + std::to_string(result);
    return -1;
  }
  if (!error->empty()) return -1;
  if (report.images.size() != 1 || !report.images[0].complete ||
      report.images[0].bytes.size() != image.GetLength() ||
      std::memcmp(report.images[0].bytes.data(), image.GetData(), image.GetLength()) != 0) {
    const std::size_t got = report.images.empty() ? 0 : report.images[0].bytes.size();
    *error = "the image did not arrive byte for byte: " + std::to_string(report.images.size()) +
             " images, " + std::to_string(got) + " of " + std::to_string(image.GetLength()) +
             " bytes, " + std::to_string(report.blocks) + " blocks, " +
             std::to_string(report.duplicates) + " repeats, " + std::to_string(report.naks) +
             " NAKs, " + std::to_string(report.badFrames) + " bad frames";
    for (const std::string& phase : report.phases) *error += "; " + phase;
    return -1;
  }
  return seconds;
}

// Reads `size` bytes of a frame into `frame`; false once `stop` is set or
// the pty fails.
bool ReadWhole(int fd, std::uint8_t* frame, std::size_t size, const std::atomic<bool>& stop) {
  std::size_t got = 0;
  while (got < size) {
    pollfd p{fd, POLLIN, 0};
    ::poll(&p, 1, 20);
    if (stop.load()) return false;
    const ssize_t n = ::read(fd, frame + got, size - got);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      return false;
    }
  }
  return true;
}

// The far end that only answers, on the master `fd`: once the host holds
// the port it asks for the first block, then acknowledges every frame and
// the end byte.
void FarEndAnswers(int fd, const std::atomic<bool>& stop) {
  for (;;) {  // a pty whose slave nobody holds reports a hang-up
    if (stop.load()) return;
    pollfd p{fd, POLLIN, 0};
    ::poll(&p, 1, 1);
    if (!(p.revents & POLLHUP)) break;
  }
  const std::uint8_t nak = protocol::kNak, ack = protocol::kAck;
  if (::write(fd, &nak, 1) != 1) return;
  std::uint8_t frame[bench::kFrameBytes];
  for (;;) {
    if (!ReadWhole(fd, frame, 1, stop)) return;
    if (frame[0] != protocol::kEndByte && !ReadWhole(fd, frame + 1, bench::kFrameBytes - 1, stop)) {
      return;
    }
    if (::write(fd, &ack, 1) != 1 || frame[0] == protocol::kEndByte) return;
  }
}

// The transfer of the same image to a far end that only answers: it asks
// for the first block, then reads each frame whole and acknowledges it, with
// no check, no flash and no handset around it. Not a figure: the gap between
// it and the ping-pong is the host's own cost, the rest the handset's.
double BareFarEndSeconds() {
  std::string error;
  auto pty = sim::PtyPort::Create(true, &error);
  if (!pty) return -1;
  const std::string link = platform::MachinePrefix::DosDevice(kDataPort);
  ::unlink(link.c_str());
  if (::symlink(pty->slavePath().c_str(), link.c_str()) != 0) return -1;
  std::atomic<bool> stop{false}, done{false};
  std::thread far([&] {
    FarEndAnswers(pty->fd(), stop);
    done.store(true);
  });
  link::CommLink commLink;
  double seconds = -1;
  if (commLink.Open(kDataPort, protocol::kBaudRate) == common::RESULT_OK) {
    double took = 0;
    if (TimedDownload(commLink, &took) == common::RESULT_OK) seconds = took;
    // The far end may still be reading the end byte.
    for (int waited = 0; seconds > 0 && !done.load() && waited < 5000; ++waited) {
      ::poll(nullptr, 0, 1);
    }
  }
  stop.store(true);
  far.join();
  commLink.Close();
  ::unlink(link.c_str());
  return seconds;
}

// Paired runs of the references and the transfer; a run whose transfer
// failed counts as failed and is left out of the medians. A single run here
// swings by 10 % and more, so there are enough of them for steady medians.
constexpr int kRuns = 11;

void Transfer(benchmark::State& state) {
  const double blocks = Blocks(TheImage());
  platform::ScopedClock clock(std::make_shared<platform::RealClock>(kTimeScale));
  bench::BenchPrefix prefix;
  if (prefix.path().empty() || TheImage().GetLength() == 0) {
    state.SkipWithError("no machine prefix or no image");
    return;
  }
  std::vector<double> ours, ref, relayed, bareFarEnd, oursCpu, refCpu;
  int failed = 0;
  std::string error;
  for (auto _ : state) {
    for (int run = 0; run < kRuns; ++run) {
      double pingPongCpu = 0, transferCpu = 0;
      const double pingPong = bench::PingPongSeconds(static_cast<std::uint32_t>(blocks),
                                                     bench::kWritePauseMs, &pingPongCpu);
      const double relay = bench::RelayedPingPongSeconds(static_cast<std::uint32_t>(blocks));
      const double transfer = TransferSeconds(&error, &transferCpu);
      const double bare = BareFarEndSeconds();
      if (bare > 0) bareFarEnd.push_back(blocks / bare);
      if (pingPong <= 0 || relay <= 0 || transfer <= 0) {
        if (transfer > 0) error = "no pty pair for the ping-pong";
        std::fprintf(stderr, "bench_transfer: run %d: %s\n", run + 1, error.c_str());
        ++failed;
        continue;
      }
      ours.push_back(blocks / transfer);
      ref.push_back(blocks / pingPong);
      oursCpu.push_back(transferCpu * 1e6 / blocks);
      refCpu.push_back(pingPongCpu * 1e6 / blocks);
      relayed.push_back(blocks / relay);
    }
  }
  if (ours.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  state.counters["ours_blocks_per_s"] = bench::Median(ours);
  state.counters["ref_blocks_per_s"] = bench::Median(ref);
  state.counters["ours_cpu_us_per_block"] = bench::Median(oursCpu);
  state.counters["ref_cpu_us_per_block"] = bench::Median(refCpu);
  state.counters["relayed_blocks_per_s"] = bench::Median(relayed);
  if (!bareFarEnd.empty()) state.counters["bare_far_end_blocks_per_s"] = bench::Median(bareFarEnd);
  state.counters["failed_runs"] = failed;
}

BENCHMARK(Transfer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  const bench::Medians m = bench::RunBenchmarks(argc, argv);
  bench::PrintFigure("transfer_blocks_per_s_vs_pty_ping_pong",
                     m.Counter("Transfer", "ours_blocks_per_s"),
                     m.Counter("Transfer", "ref_blocks_per_s"), 0.6);
  bench::PrintFigure("transfer_blocks_per_s_vs_relayed_ping_pong",
                     m.Counter("Transfer", "ours_blocks_per_s"),
                     m.Counter("Transfer", "relayed_blocks_per_s"), 0.9);
  bench::PrintFigureAtMost("transfer_host_cpu_us_per_block_vs_ping_pong",
                           m.Counter("Transfer", "ours_cpu_us_per_block"),
                           m.Counter("Transfer", "ref_cpu_us_per_block"), 2.5);
  return 0;
}
