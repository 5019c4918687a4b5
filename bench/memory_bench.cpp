// Figure 5, memory: the peak resident memory of the version check's package
// work with the built-in package: the DownLoadFile made, its version text
// read, its two images handed over to records that the caller keeps (as the
// version-check page hands them to the sheet), the DownLoadFile destroyed.
// It runs in a child process of its own (this program with --probe), so that
// the peak is that of the check alone; the reference is the package's size.
// Goal: at most three times the package (the resource, the working copy and
// the images) and 16 MB more.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/figures.h"
#include "bench/quiet_window.h"
#include "package/download_file.h"
#include "package/download_image.h"
#include "platform/res/resource.h"
#include "res/program_resources.h"

extern char** environ;

namespace {

using namespace norvane;

constexpr double kMB = 1024.0 * 1024.0;
constexpr double kAllowanceMB = 16.0;

std::size_t PackageSize() {
  using namespace platform;
  InstallResourceModule(&res::ProgramResources());
  const HRSRC r = FindResource(nullptr, MAKEINTRESOURCE(package::PACKAGE_RESOURCE_ID), "BIN");
  return r == nullptr ? 0 : SizeofResource(nullptr, r);
}

// The child: the version check's package work. Exit status 0 when the
// package checked and both images were handed over.
int Probe() {
  platform::InstallResourceModule(&res::ProgramResources());
  bench::QuietWindow window;
  std::unique_ptr<package::DownLoadImage> first, second;
  std::string version;
  {
    package::DownLoadFile file(window.hwnd(), package::PACKAGE_RESOURCE_ID);
    if (!file.IsValid()) return 1;
    version = file.GetVersionText();
    first = file.CreateFirstImage();
    second = file.CreateSecondImage();
  }
  if (!first || !second || first->GetLength() == 0 || second->GetLength() == 0) return 1;
  return version.empty() ? 1 : 0;
}

// Peak resident memory of one probe, in bytes; negative on failure.
double ProbePeakBytes() {
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return -1;
  self[n] = '\0';
  char probe[] = "--probe";
  char* argv[] = {self, probe, nullptr};
  pid_t pid = 0;
  if (::posix_spawn(&pid, self, nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid) return -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return static_cast<double>(usage.ru_maxrss) * 1024.0;  // ru_maxrss is in KiB
}

constexpr int kProbes = 5;

void VersionCheckPeak(benchmark::State& state) {
  std::vector<double> peaks;
  for (auto _ : state) {
    for (int probe = 0; probe < kProbes; ++probe) {
      const double peak = ProbePeakBytes();
      if (peak < 0) {
        state.SkipWithError("the version check's probe failed");
        return;
      }
      peaks.push_back(peak / kMB);
    }
  }
  state.counters["peak_MB"] = bench::Median(peaks);
}

BENCHMARK(VersionCheckPeak)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--probe") == 0) return Probe();
  const double packageMB = static_cast<double>(PackageSize()) / kMB;
  if (packageMB <= 0) {
    std::fprintf(stderr, "bench_memory: no built-in package\n");
    return 1;
  }
  const bench::Medians m = bench::RunBenchmarks(argc, argv);
  bench::PrintFigureAtMost("memory_peak_rss_MB_vs_package_MB",
                           m.Counter("VersionCheckPeak", "peak_MB"), packageMB,
                           3.0 + kAllowanceMB / packageMB);
  return 0;
}
