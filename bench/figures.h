// What every benchmark program shares: it runs its Google Benchmark cases,
// keeps the median of each, and prints its figures, one line each, as
//   NAME ours=X ref=Y ratio=R goal>=G     (more is better)
//   NAME ours=X ref=Y ratio=R goal<=G     (less is better)
// with the unit in NAME. Ours and the reference are measured in the same run.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace norvane::bench {

struct Medians {
  std::map<std::string, double> bytesPerSecond;  // by benchmark name
  std::map<std::string, double> realTimeNs;      // per iteration
  // The user counters of each benchmark, by benchmark and counter name.
  std::map<std::string, std::map<std::string, double>> counters;

  // A counter, or 0 when the benchmark did not run or did not set it.
  double Counter(const std::string& benchmark, const std::string& counter) const;
};

// Runs the registered benchmarks (Google Benchmark's report goes to stderr)
// and returns the median of each. A benchmark run once, without repetitions,
// counts as its own median.
Medians RunBenchmarks(int argc, char** argv);

// The median of `values`; 0 for none. Benchmarks whose single runs can fail
// repeat inside one benchmark run and take the median of the runs that
// worked: Google Benchmark's own statistics over repetitions of which some
// were skipped with an error crash this version of the library.
double Median(std::vector<double> values);

// A figure where more is better: ratio = ours / ref, goal>=.
void PrintFigure(const std::string& name, double ours, double ref, double goal);
// A figure where less is better: ratio = ours / ref, goal<=.
void PrintFigureAtMost(const std::string& name, double ours, double ref, double goal);

}  // namespace norvane::bench
