// Figure 4, the whole version-up: the default package's version check and
// version-up through the controller's procedures, as the two pages call
// them, over ptys to hv82tl-sim (a child process). Both sides run their
// clocks 1000 times faster (NORVANE_TIME_SCALE=1000), so that the dialogue's
// pauses and the handset's own phases shrink to almost nothing, and the
// handset answers each block without latency (--timing fast). What is left
// is the two transfers and the dialogue's pauses. The reference is their
// bound, like for like: a ping-pong of as many frames as both images take
// with the same far end (another hv82tl-sim, the same loader model in the
// same kind of process over the same kind of pty, bench/sim_ping_pong.h),
// its bare sender pausing after each write as the serial layer does,
// measured in the same repetition, plus every other pause the run made (the
// procedures' pauses around each exchange, the package check's, the end
// pauses, the pause after each write that is not a block), sped up alike.
// Goal: a wall time of at most 1.3 times the bound.
//
// Google Benchmark's report (bench_version_up.log) also shows the median of
// each stretch of a run (into the loader, the package check, each image with
// its loader phases, the finalisation), not as figures.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_prefix.h"
#include "bench/figures.h"
#include "bench/ping_pong.h"
#include "bench/quiet_window.h"
#include "bench/sim_ping_pong.h"
#include "bench/sim_process.h"
#include "bench/stopwatch.h"
#include "package/download_file.h"
#include "package/download_image.h"
#include "package/version_info.h"
#include "platform/clock/clock.h"
#include "platform/clock/real_clock.h"
#include "platform/res/resource.h"
#include "protocol/ver_up_controller.h"
#include "res/program_resources.h"
#include "tests/support/read_file.h"

namespace {

using namespace norvane;

constexpr double kTimeScale = 1000;
constexpr char kTimeScaleText[] = "1000";
// The pages' own pauses: before "reboot loader", and before finalising.
constexpr std::uint32_t kLoaderRestartPauseMs = 2400;
constexpr std::uint32_t kFinalizePauseMs = 2400;

// The real clock, sped up, counting the pauses made by it: the part of the
// bound that no transfer can shorten.
class PauseCountingClock final : public platform::Clock {
 public:
  explicit PauseCountingClock(double scale) : clock_(scale) {}
  std::uint64_t Now() override { return clock_.Now(); }
  void Sleep(std::uint32_t ms) override {
    pausedMs_.fetch_add(ms);
    clock_.Sleep(ms);
  }
  bool WaitIdle(std::uint64_t deadline) override { return clock_.WaitIdle(deadline); }
  void Notify() override { clock_.Notify(); }
  void Elapse(std::uint32_t ms) override { clock_.Elapse(ms); }

  std::uint64_t pausedMs() const { return pausedMs_.load(); }

 private:
  platform::RealClock clock_;
  std::atomic<std::uint64_t> pausedMs_{0};
};

std::uint32_t Blocks(const package::DownLoadImage& image) {
  return 1 + (image.GetLength() - 128) / 1024;
}

// The stretches of a run, in the order they come, for the report only.
enum Phase { kToLoader, kCheck, kFirstImage, kSecondImage, kFinalise, kPhases };
constexpr const char* kPhaseNames[kPhases] = {"to_loader_ms", "check_ms", "first_image_ms",
                                              "second_image_ms", "finalise_ms"};

struct Run {
  double seconds = -1;
  double phaseSeconds[kPhases] = {};
  std::uint32_t blocks = 0;  // both transfers'
  std::string error;
};

// The version check and the version-up, as the pages run them.
Run VersionUp(platform::HWND window) {
  using common::RESULT_OK;
  protocol::VerUpController& controller = protocol::VerUpController::Instance();
  Run run;
  const bench::Stopwatch watch;
  double phaseStart = 0;
  const auto endPhase = [&](Phase phase) {
    const double now = watch.Seconds();
    run.phaseSeconds[phase] = now - phaseStart;
    phaseStart = now;
  };
  std::string handsetText;
  if (controller.SendResetHeader(window) != RESULT_OK) {
    run.error = "SendResetHeader failed";
    return run;
  }
  platform::Sleep(kLoaderRestartPauseMs);
  if (controller.RebootLoader(window) != RESULT_OK ||
      controller.ReadVersion(window, handsetText) != RESULT_OK) {
    run.error = "RebootLoader or ReadVersion failed";
    return run;
  }
  endPhase(kToLoader);
  std::unique_ptr<package::DownLoadImage> first, second;
  {
    package::DownLoadFile file(window, package::PACKAGE_RESOURCE_ID);
    if (!file.IsValid()) {
      run.error = "the built-in package does not check";
      return run;
    }
    const std::string packageText = file.GetVersionText();
    first = file.CreateFirstImage();
    second = file.CreateSecondImage();
    if (!first || !second ||
        package::VersionInfo(handsetText).Compare(package::VersionInfo(packageText)) >= 0) {
      run.error = "no images, or no update needed";
      return run;
    }
  }
  endPhase(kCheck);
  common::ResultCode result = controller.Download(window, *first, true);
  endPhase(kFirstImage);
  if (result == RESULT_OK) result = controller.Download(window, *second, false);
  endPhase(kSecondImage);
  if (result == RESULT_OK) {
    platform::Sleep(kFinalizePauseMs);
    result = controller.Finalize(window);
  }
  endPhase(kFinalise);
  controller.ReleaseLink();
  if (result != RESULT_OK) {
    run.error = "the version-up failed with " + std::to_string(result);
    return run;
  }
  run.seconds = watch.Seconds();
  run.blocks = Blocks(*first) + Blocks(*second);
  return run;
}

// A number of the handset's report ("naks", "bad_frames"), or -1.
long ReportNumber(const std::string& report, const std::string& key) {
  const auto at = report.find("\"" + key + "\": ");
  return at == std::string::npos ? -1 : std::atol(report.c_str() + at + key.size() + 4);
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// One version-up with its reference; false (with the reason) when it failed.
// At this time scale the handset gives a frame up after 1 ms of real time and
// a silent transfer after 10 ms, and the response timer runs out after 30 ms:
// a machine loaded enough to hold a thread up that long fails a run.
bool OneRun(PauseCountingClock& clock, platform::HWND window, double* wallMs, double* boundMs,
            double* pausesMs, double* naks, double* phaseMs, std::string* error) {
  Run run;
  std::uint64_t paused = 0;
  std::string report;
  {
    bench::BenchPrefix prefix;
    bench::SimulatedHandset handset;
    if (prefix.path().empty()) {
      *error = "no machine prefix";
      return false;
    }
    if (!handset.Start(HV82TL_SIM_PATH, prefix.folder(), error)) return false;
    const std::uint64_t pausedBefore = clock.pausedMs();
    run = VersionUp(window);
    paused = clock.pausedMs() - pausedBefore;
    report = handset.Finish();
  }
  if (run.seconds < 0) {
    *error = run.error;
    return false;
  }
  if (Count(report, "\"matches_package\": true") != 2 ||
      report.find("\"outcome\": \"finalized\"") == std::string::npos) {
    *error = "the handset did not get both images byte for byte and finalise";
    return false;
  }
  double pingPong = -1;
  {
    bench::BenchPrefix prefix;  // a handset of its own for the bound
    if (prefix.path().empty()) {
      *error = "no machine prefix for the bound";
      return false;
    }
    pingPong = bench::SimPingPongSeconds(HV82TL_SIM_PATH, prefix.folder(), run.blocks,
                                         bench::kWritePauseMs, error);
  }
  if (pingPong <= 0) return false;
  // Frames the handset asked for again: each costs a round trip more.
  *naks = static_cast<double>(ReportNumber(report, "naks"));
  *wallMs = run.seconds * 1000;
  for (int p = 0; p < kPhases; ++p) phaseMs[p] = run.phaseSeconds[p] * 1000;
  // The ping-pong made the pause after each block's write already.
  const std::uint64_t blockPauses = std::uint64_t{run.blocks} * bench::kWritePauseMs;
  *pausesMs = static_cast<double>(paused > blockPauses ? paused - blockPauses : 0) / kTimeScale;
  *boundMs = pingPong * 1000 + *pausesMs;
  return true;
}

// Runs that failed are left out of the medians. With five the medians moved
// by 4 % between whole runs of the benchmark.
constexpr int kRuns = 9;

void WholeVersionUp(benchmark::State& state) {
  auto counting = std::make_shared<PauseCountingClock>(kTimeScale);
  platform::ScopedClock clock(counting);
  ::setenv("NORVANE_TIME_SCALE", kTimeScaleText, 1);
  bench::QuietWindow window;
  std::vector<double> wall, bound, pauses, naks, phases[kPhases];
  int failed = 0;
  std::string error;
  for (auto _ : state) {
    for (int run = 0; run < kRuns; ++run) {
      double w = 0, b = 0, paused = 0, n = 0, phaseMs[kPhases] = {};
      if (!OneRun(*counting, window.hwnd(), &w, &b, &paused, &n, phaseMs, &error)) {
        std::fprintf(stderr, "bench_version_up: run %d: %s\n", run + 1, error.c_str());
        ++failed;
        continue;
      }
      wall.push_back(w);
      bound.push_back(b);
      pauses.push_back(paused);
      naks.push_back(n);
      for (int p = 0; p < kPhases; ++p) phases[p].push_back(phaseMs[p]);
    }
  }
  if (wall.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  state.counters["wall_ms"] = bench::Median(wall);
  state.counters["bound_ms"] = bench::Median(bound);
  state.counters["pauses_ms"] = bench::Median(pauses);
  state.counters["handset_naks"] = bench::Median(naks);
  state.counters["failed_runs"] = failed;
  for (int p = 0; p < kPhases; ++p) state.counters[kPhaseNames[p]] = bench::Median(phases[p]);
}

BENCHMARK(WholeVersionUp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  platform::InstallResourceModule(&res::ProgramResources());
  const bench::Medians m = bench::RunBenchmarks(argc, argv);
  bench::PrintFigureAtMost("version_up_wall_ms_vs_transfer_ping_pong_bound_ms",
                           m.Counter("WholeVersionUp", "wall_ms"),
                           m.Counter("WholeVersionUp", "bound_ms"), 1.3);
  return 0;
}
