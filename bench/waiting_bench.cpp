// Figure 3, waiting: the CPU time that the user-interface thread uses while a
// protocol run waits 10 s, on the real clock, for a handset that stays
// silent: the transfer of an image waits for the loader's first NAK on a pty
// whose far end never speaks. The page asks for the run to end after 10 s
// (a timer of its own that posts WMU_ABORT), well before the 30 s response
// timer. The reference is the wall time of the wait: a wait loop that spins
// uses 80 to 100 % of it. Goal: below 1 %.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_prefix.h"
#include "bench/figures.h"
#include "bench/stopwatch.h"
#include "common/messages.h"
#include "link/comm_link.h"
#include "platform/prefix/machine_prefix.h"
#include "platform/win/win.h"
#include "protocol/ver_up_controller.h"
#include "protocol/xmodem_download.h"
#include "sim/program/pty_port.h"

namespace {

using namespace norvane;

constexpr int kPort = 5;
constexpr unsigned kWaitMs = 10000;
constexpr std::uintptr_t kEndTimer = 42;

// The page of the run: after kWaitMs its own timer asks the run to end.
class AbortingWindow final : public platform::WindowProcedure {
 public:
  AbortingWindow() : hwnd_(platform::CreateWindowHandle(this)) {}
  ~AbortingWindow() override { platform::DestroyWindow(hwnd_); }
  AbortingWindow(const AbortingWindow&) = delete;
  AbortingWindow& operator=(const AbortingWindow&) = delete;

  platform::HWND hwnd() const { return hwnd_; }
  void StartTimer() { platform::SetTimer(hwnd_, kEndTimer, kWaitMs); }

  platform::LRESULT HandleMessage(platform::HWND hwnd, platform::UINT message,
                                  platform::WPARAM wParam, platform::LPARAM) override {
    if (message == platform::WM_TIMER && wParam == kEndTimer) {
      platform::KillTimer(hwnd, kEndTimer);
      platform::PostMessage(hwnd, common::WMU_ABORT, 0, 0);
    }
    return 0;
  }

 private:
  platform::HWND hwnd_;
};

void SilentHandset(benchmark::State& state) {
  bench::BenchPrefix prefix;
  std::string error;
  // The far end holds the pty's master and never writes to it.
  const std::unique_ptr<sim::PtyPort> silent = sim::PtyPort::Create(true, &error);
  const std::string link = platform::MachinePrefix::DosDevice(kPort);
  if (prefix.path().empty() || !silent ||
      ::symlink(silent->slavePath().c_str(), link.c_str()) != 0) {
    state.SkipWithError(("no silent port: " + error + std::strerror(errno)).c_str());
    return;
  }
  const std::vector<std::uint8_t> image(128 + 1024, 0x5A);
  double cpuMs = 0, wallMs = 0;
  for (auto _ : state) {
    link::CommLink comm;
    if (comm.Open(kPort, protocol::kBaudRate) != common::RESULT_OK) {
      state.SkipWithError("the link does not open the silent port");
      return;
    }
    AbortingWindow window;
    protocol::XModemDownLoad transfer(window.hwnd(), comm);
    window.StartTimer();
    const double cpuBefore = bench::ThreadCpuSeconds();
    const bench::Stopwatch watch;
    const common::ResultCode result =
        transfer.Download(image.data(), static_cast<std::uint32_t>(image.size()), false, false, 0);
    wallMs = watch.Seconds() * 1000;
    cpuMs = (bench::ThreadCpuSeconds() - cpuBefore) * 1000;
    comm.Close();
    if (result != common::RESULT_ABORTED) {
      state.SkipWithError("the run did not end by the page's abort request");
      return;
    }
  }
  state.counters["cpu_ms"] = cpuMs;
  state.counters["wall_ms"] = wallMs;
}

BENCHMARK(SilentHandset)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  const bench::Medians m = bench::RunBenchmarks(argc, argv);
  bench::PrintFigureAtMost("waiting_ui_thread_cpu_ms_vs_wall_ms",
                           m.Counter("SilentHandset", "cpu_ms"),
                           m.Counter("SilentHandset", "wall_ms"), 0.01);
  return 0;
}
