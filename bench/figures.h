// What every benchmark program shares: it runs its Google Benchmark cases,
// keeps the median of each, and prints its figures, one line each, as
//   NAME ours=X ref=Y ratio=R goal>=G
// with the unit in NAME. Ours and the reference are measured in the same run.
#pragma once

#include <map>
#include <string>

namespace norvane::bench {

struct Medians {
  std::map<std::string, double> bytesPerSecond;  // by benchmark name
  std::map<std::string, double> realTimeNs;      // per iteration
};

// Runs the registered benchmarks (Google Benchmark's report goes to stderr)
// and returns the median of each.
Medians RunBenchmarks(int argc, char** argv);

// A figure where more is better: ratio = ours / ref.
void PrintFigure(const std::string& name, double ours, double ref, double goal);

}  // namespace norvane::bench
