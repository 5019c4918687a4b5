// Figure 1, the package check: the descramble-and-CRC pass of DownLoadFile
// over the built-in package (without its pauses), against zlib's crc32 and
// against memcpy over the same bytes.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "bench/figures.h"
#include "package/download_file.h"
#include "package/package_check.h"
#include "res/program_resources.h"

namespace {

using namespace norvane;

// A borrowed view of the resource's memory: nothing here frees `bytes`, and a null pointer is what
// main tests for.
struct Package {
  const std::uint8_t* bytes = nullptr;
  std::size_t size = 0;
};

Package BuiltinPackage() {
  using namespace platform;
  // Installed first, so that the lookups below, which name no module, have the program's resources
  // to search.
  InstallResourceModule(&res::ProgramResources());
  const HRSRC r = FindResource(nullptr, MAKEINTRESOURCE(package::PACKAGE_RESOURCE_ID), "BIN");
  return {static_cast<const std::uint8_t*>(LockResource(LoadResource(nullptr, r))),
          SizeofResource(nullptr, r)};
}

const Package& ThePackage() {
  // Looked up on the first call only, which main makes before the benchmarks run, so no lookup
  // falls inside a timed loop.
  static const Package package = BuiltinPackage();
  return package;
}

// The working copy, as DownLoadFile makes it. The pass descrambles it in
// place, so later iterations see other bytes; its cost does not depend on
// them.
std::unique_ptr<std::uint8_t[]> WorkingCopy() {
  auto copy = std::make_unique<std::uint8_t[]>(ThePackage().size);
  std::memcpy(copy.get(), ThePackage().bytes, ThePackage().size);
  return copy;
}

void PackageCheck(benchmark::State& state) {
  const std::size_t size = ThePackage().size;
  auto work = WorkingCopy();
  // Checked once outside the timing, while the copy still holds the package's own bytes. In the
  // loop each pass works on what the last one left, so its result is no verdict and is only kept
  // from being optimised away.
  if (!package::DescrambleAndCheck(work.get(), size, nullptr)) {
    state.SkipWithError("the built-in package does not check");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(package::DescrambleAndCheck(work.get(), size, nullptr));
    // Makes the compiler treat the bytes written in place as observed, so it cannot drop the
    // stores.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void ZlibCrc32(benchmark::State& state) {
  const std::size_t size = ThePackage().size;
  auto work = WorkingCopy();
  for (auto _ : state) {
    benchmark::DoNotOptimize(crc32(0, work.get(), static_cast<uInt>(size - 4)));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void Memcpy(benchmark::State& state) {
  const std::size_t size = ThePackage().size;
  auto work = WorkingCopy();
  auto target = std::make_unique<std::uint8_t[]>(size);
  // Touches the whole target before the timing, so that first-use page faults do not count against
  // memcpy.
  std::memset(target.get(), 0, size);
  for (auto _ : state) {
    std::memcpy(target.get(), work.get(), size);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

#define FIGURE_CASE(f)                \
  BENCHMARK(f)                        \
      ->Unit(benchmark::kMillisecond) \
      ->MinTime(0.3)                  \
      ->Repetitions(7)                \
      ->ReportAggregatesOnly(true)
FIGURE_CASE(PackageCheck);
FIGURE_CASE(ZlibCrc32);
FIGURE_CASE(Memcpy);

}  // namespace

int main(int argc, char** argv) {
  if (ThePackage().bytes == nullptr) {
    std::fprintf(stderr, "bench_package_check: no built-in package\n");
    return 1;
  }
  const bench::Medians m = bench::RunBenchmarks(argc, argv);
  // Decimal megabytes, so 2.5e9 bytes a second gives 2500; a benchmark without a result, such as
  // one filtered out on the command line, gives 0.
  const auto mbps = [&](const char* name) {
    const auto it = m.bytesPerSecond.find(name);
    return it == m.bytesPerSecond.end() ? 0.0 : it->second / 1e6;
  };
  // The last argument is the least ratio wanted: with zlib at 1000 MB/s the check has to reach
  // 1300.
  bench::PrintFigure("package_check_vs_zlib_crc32_MBps", mbps("PackageCheck"), mbps("ZlibCrc32"),
                     1.3);
  bench::PrintFigure("package_check_vs_memcpy_MBps", mbps("PackageCheck"), mbps("Memcpy"), 0.7);
  return 0;
}
