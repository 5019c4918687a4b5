/*
 * Runs the registered benchmarks through a reporter that copies one result per case into a Medians
 * while the usual report is written, then prints ours against a reference. RunBenchmarks comes
 * first; its result supplies values for the two print functions, which write to stdout, apart from
 * the report. The goal is printed beside the ratio, not checked.
 */
#include "bench/figures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      // A case run only once has no aggregates: its one run is its median.
      const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      if (!median && !single) continue;
      if (run.error_occurred) continue;
      // The key leaves out the benchmark's arguments, so variants of one function share an entry
      // and the last one reported stays.
      const std::string name = run.run_name.function_name;
      for (const auto& [counter, value] : run.counters) {
        medians_->counters[name][counter] = value.value;
      }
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

// Figures where less is better can be small (the CPU time of a wait): they
// get more decimals.
void Print(const std::string& name, double ours, double ref, const char* relation, double goal,
           int valueDecimals, int ratioDecimals) {
  // A reference of 0 prints ratio 0 instead of dividing by it. With ours 150, ref 100 and goal
  // 1.5, PrintFigure ends its line in ratio=1.50 goal>=1.50.
  std::printf("%s ours=%.*f ref=%.*f ratio=%.*f goal%s%.*f\n", name.c_str(), valueDecimals, ours,
              valueDecimals, ref, ratioDecimals, ref > 0 ? ours / ref : 0.0, relation,
              ratioDecimals, goal);
  std::fflush(stdout);
}

}  // namespace

double Medians::Counter(const std::string& benchmark, const std::string& counter) const {
  const auto b = counters.find(benchmark);
  if (b == counters.end()) return 0.0;
  const auto c = b->second.find(counter);
  return c == b->second.end() ? 0.0 : c->second;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  // An even count averages the two middle values: 5, 1, 9, 3 sorts to 1, 3, 5, 9, middle is 2, and
  // the result is (3 + 5) / 2 = 4.
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

Medians RunBenchmarks(int argc, char** argv) {
  // Must precede the run, since it reads the library's own flags from the command line.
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
  Print(name, ours, ref, ">=", goal, 1, 2);
}

void PrintFigureAtMost(const std::string& name, double ours, double ref, double goal) {
  Print(name, ours, ref, "<=", goal, 3, 4);
}

}  // namespace norvane::bench
