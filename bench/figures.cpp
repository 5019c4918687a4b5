#include "bench/figures.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <iostream>
#include <vector>

namespace norvane::bench {
namespace {

class MedianReporter : public benchmark::ConsoleReporter {
 public:
  explicit MedianReporter(Medians* medians) : medians_(medians) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
      const std::string name = run.run_name.function_name;
      if (auto it = run.counters.find("bytes_per_second"); it != run.counters.end()) {
        medians_->bytesPerSecond[name] = it->second.value;
      }
      medians_->realTimeNs[name] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }

 private:
  Medians* medians_;
};

}  // namespace

Medians RunBenchmarks(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Medians medians;
  MedianReporter reporter(&medians);
  reporter.SetOutputStream(&std::cerr);
  reporter.SetErrorStream(&std::cerr);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return medians;
}

void PrintFigure(const std::string& name, double ours, double ref, double goal) {
  std::printf("%s ours=%.1f ref=%.1f ratio=%.2f goal>=%.2f\n", name.c_str(), ours, ref,
              ref > 0 ? ours / ref : 0.0, goal);
  std::fflush(stdout);
}

}  // namespace norvane::bench
