// What the user's machine pays while the wizard works at real speed: the
// wizard (norvane, in the terminal front-end, on a terminal of its own of
// 100 x 40 as bench/terminal_program.h starts it) against hv82tl-sim at its
// realistic timing (a block every 40 ms or so, a version-up of some twenty
// minutes), both on the real clock unscaled. The benchmark goes through the
// pages as a user does (Next, the agreement, Next, Next), measures the
// wizard's CPU time (all its threads, user and system) during the version
// check, and during sixty seconds of the version-up, from shortly after its
// page appeared. The reference is the wall time of each stretch.
// Goals: at most 0.5 % of a core (0.005 CPU seconds a second) for both.
//
// The frames: the terminal gets one burst of output per frame drawn. During
// the version-up the animation shows a new picture every kClipFrameMs, so a
// wizard that draws each of them sends at least that many bursts a second:
// a third figure holds the bursts a second against the animation's frames a
// second, goal at least 0.95 (a frame or two may reach this end merged with
// the next when the machine holds the benchmark up).
//
// The pages are told apart by the support log (the check's procedures and
// the ports opened for the version-up) and by the terminal going quiet
// after a page was drawn, not by reading the screen.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_prefix.h"
#include "bench/figures.h"
#include "bench/terminal_program.h"
#include "tools/mkassets/transfer_clip.h"

extern char** environ;

namespace {

using namespace norvane;

constexpr double kVersionUpSeconds = 60;
// The version-up page's start (its timer, the first port) is left out.
constexpr double kVersionUpSettleMs = 3000;
constexpr double kPageQuietMs = 400;
constexpr double kPageBoundMs = 10000;
constexpr double kCheckBoundMs = 180000;
const char* const kFirstPageText = "\xE6\xAC\xA1\xE3\x81\xB8(N)";  // 次へ(N)
const char* const kAltN = "\x1bn";
const char* const kUp = "\x1b[A";

bool Exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

// The support log of the run (the prefix's only one), or empty.
std::string SupportLog(const std::string& prefix) {
  const std::string dir = prefix + "/logs";
  std::string text;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name.rfind("norvane-", 0) != 0) continue;
      std::ifstream in(dir + "/" + name);
      std::ostringstream all;
      all << in.rdbuf();
      text = all.str();
    }
    ::closedir(d);
  }
  return text;
}

// hv82tl-sim at its realistic timing, from its start until the object goes.
class RealisticHandset {
 public:
  bool Start(const std::string& folder, std::string* error) {
    const std::string ready = folder + "/ready";
    std::vector<std::string> args = {HV82TL_SIM_PATH, "--ready-file", ready, "--report",
                                     folder + "/report.json"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, HV82TL_SIM_PATH, nullptr, nullptr, argv.data(), environ) != 0) {
      pid_ = 0;
      *error = "cannot start " HV82TL_SIM_PATH;
      return false;
    }
    for (int waited = 0; waited < 10000 && !Exists(ready); waited += 5) ::poll(nullptr, 0, 5);
    if (!Exists(ready)) *error = "hv82tl-sim did not come up";
    return Exists(ready);
  }
  ~RealisticHandset() {
    if (pid_ == 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }

 private:
  pid_t pid_ = 0;
};

struct Stretch {
  double cpuSeconds = 0;
  double wallSeconds = 0;
};

struct Run {
  Stretch check, versionUp;
  double burstsPerSecond = 0;
  std::string error;
};

// Whether a procedure recorded after `from` in the support log failed.
bool FailedSince(const std::string& log, std::size_t from) {
  const std::string mark = ": result 0x";
  for (auto at = log.find(mark, from); at != std::string::npos; at = log.find(mark, at + 1)) {
    if (log.compare(at + mark.size(), 2, "0\n") != 0) return true;
  }
  return false;
}

// Waits until the support log holds `text` (the program's output read on
// meanwhile); false after `maxMs`.
bool AwaitLog(bench::TerminalProgram& wizard, const std::string& prefix, const std::string& text,
              double maxMs) {
  for (double waited = 0; waited < maxMs; waited += 100) {
    if (SupportLog(prefix).find(text) != std::string::npos) return true;
    wizard.ReadFor(100);
  }
  return false;
}

// Types `keys` once the page on screen has been quiet; false if it never was.
bool OnQuietPage(bench::TerminalProgram& wizard, const char* keys) {
  if (!wizard.ReadUntilQuiet(kPageQuietMs, kPageBoundMs)) return false;
  wizard.Type(keys);
  return true;
}

Run OneRun() {
  Run run;
  bench::BenchPrefix prefix;
  RealisticHandset handset;
  if (prefix.path().empty()) {
    run.error = "no machine prefix";
    return run;
  }
  if (!handset.Start(prefix.folder(), &run.error)) return run;
  const std::vector<std::string> env = {
      "TERM=xterm-256color", "LANG=C.UTF-8", "NORVANE_PREFIX=" + prefix.path(),
      "NORVANE_TIME_SCALE=1",
      std::string("PATH=") + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")};
  bench::TerminalProgram wizard;
  if (!wizard.Start(bench::WizardPath(NORVANE_PATH), {}, env, 100, 40, &run.error)) return run;
  if (!wizard.ReadUntil(
          [](const std::string& out) { return out.find(kFirstPageText) != std::string::npos; },
          kPageBoundMs) ||
      !OnQuietPage(wizard, kAltN) ||  // to the agreement
      !OnQuietPage(wizard, kUp) ||    // agreed
      !OnQuietPage(wizard, kAltN) ||  // to the version-up's first page
      !OnQuietPage(wizard, kAltN)) {  // the check starts
    run.error = "the pages before the check did not come";
    return run;
  }
  const pid_t pid = wizard.pid();
  double cpu0 = bench::ProcessCpuSeconds(pid);
  double wall0 = wizard.Seconds();
  if (!AwaitLog(wizard, prefix.path(), "ReadVersion:", kCheckBoundMs) ||
      !wizard.ReadUntilQuiet(kPageQuietMs, kPageBoundMs)) {
    run.error = "the version check did not end";
    return run;
  }
  // The check ended with the confirmation page's frame, before the quiet.
  run.check.wallSeconds = wizard.LastOutputSeconds() - wall0;
  run.check.cpuSeconds = bench::ProcessCpuSeconds(pid) - cpu0;
  if (SupportLog(prefix.path()).find("ReadVersion: result 0x0") == std::string::npos) {
    run.error = "the version check failed";
    return run;
  }
  const std::string before = SupportLog(prefix.path());
  wizard.Type(kAltN);  // the version-up starts
  // It has begun once a port was opened after the check.
  bool begun = false;
  for (double waited = 0; waited < kPageBoundMs && !begun; waited += 100) {
    const std::string log = SupportLog(prefix.path());
    begun = log.size() > before.size() && log.find(" opened", before.size()) != std::string::npos;
    wizard.ReadFor(100);
  }
  if (!begun) {
    run.error = "the version-up did not start";
    return run;
  }
  wizard.ReadFor(kVersionUpSettleMs);
  cpu0 = bench::ProcessCpuSeconds(pid);
  wall0 = wizard.Seconds();
  const std::uint64_t bursts0 = wizard.Bursts();
  wizard.ReadFor(kVersionUpSeconds * 1000);
  run.versionUp.wallSeconds = wizard.Seconds() - wall0;
  run.versionUp.cpuSeconds = bench::ProcessCpuSeconds(pid) - cpu0;
  run.burstsPerSecond = static_cast<double>(wizard.Bursts() - bursts0) / run.versionUp.wallSeconds;
  if (FailedSince(SupportLog(prefix.path()), before.size())) run.error = "the version-up failed";
  return run;
}

void RealSpeed(benchmark::State& state) {
  Run run;
  for (auto _ : state) run = OneRun();
  if (!run.error.empty()) {
    state.SkipWithError(run.error.c_str());
    return;
  }
  const double animationFramesPerSecond = 1000.0 / tools::kClipFrameMs;
  state.counters["check_cpu_s"] = run.check.cpuSeconds;
  state.counters["check_wall_s"] = run.check.wallSeconds;
  state.counters["version_up_cpu_s"] = run.versionUp.cpuSeconds;
  state.counters["version_up_wall_s"] = run.versionUp.wallSeconds;
  state.counters["frames_per_s"] = run.burstsPerSecond;
  state.counters["animation_frames_per_s"] = animationFramesPerSecond;
}

// One run: its sixty seconds and the check before them take long enough to
// be steady, and the whole benchmark run cannot afford more.
BENCHMARK(RealSpeed)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  const bench::Medians m = bench::RunBenchmarks(argc, argv);
  bench::PrintFigureAtMost("version_up_real_speed_cpu_s_per_wall_s",
                           m.Counter("RealSpeed", "version_up_cpu_s"),
                           m.Counter("RealSpeed", "version_up_wall_s"), 0.005);
  bench::PrintFigure("version_up_real_speed_frames_per_s_vs_animation_frames_per_s",
                     m.Counter("RealSpeed", "frames_per_s"),
                     m.Counter("RealSpeed", "animation_frames_per_s"), 0.95);
  bench::PrintFigureAtMost("check_real_speed_cpu_s_per_wall_s",
                           m.Counter("RealSpeed", "check_cpu_s"),
                           m.Counter("RealSpeed", "check_wall_s"), 0.005);
  return 0;
}
