// The start-up figure: how long the wizard takes from its start to its first
// page, whole on the terminal (texts, buttons and picture), against a
// minimal curses program that opens the screen and draws one line
// (bench_curses_hello), both started the same way, one after the other, on a
// terminal of their own of 100 x 40 (bench/terminal_program.h). A program's
// screen counts as there when the text looked for has come and the output
// has then been quiet for a while: the time is that of its last byte before
// the quiet. Goal: at most 3 times the curses program's time.
//
// Google Benchmark's report (bench_startup.log) also shows the median time
// of `norvane --version` (the version text of the built-in package read
// without the check page's pauses), not as a figure.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_prefix.h"
#include "bench/figures.h"
#include "bench/terminal_program.h"

namespace {

using namespace norvane;

constexpr int kRuns = 11;
constexpr double kQuietMs = 200;
constexpr double kBoundMs = 10000;
// The start page's Next button, in UTF-8, as the terminal receives it.
const char* const kFirstPageText = "\xE6\xAC\xA1\xE3\x81\xB8(N)";  // 次へ(N)
const char* const kHelloText = "hello from curses";

std::vector<std::string> Environment(const std::string& prefix) {
  return {"TERM=xterm-256color", "LANG=C.UTF-8", "NORVANE_PREFIX=" + prefix,
          std::string("PATH=") + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")};
}

// Milliseconds until the program's screen with `text` is whole; negative
// when it did not come.
double FirstScreenMs(const std::string& path, const std::vector<std::string>& args,
                     const std::string& text, const std::string& prefix, std::string* error) {
  bench::TerminalProgram program;
  if (!program.Start(path, args, Environment(prefix), 100, 40, error)) return -1;
  if (!program.ReadUntil(
          [&](const std::string& out) { return out.find(text) != std::string::npos; }, kBoundMs)) {
    *error = path + " did not show its screen";
    return -1;
  }
  program.ReadUntilQuiet(kQuietMs, kBoundMs);
  return program.LastOutputSeconds() * 1000;
}

// Milliseconds that `norvane --version` takes, to its end.
double VersionMs(const std::string& prefix, std::string* error) {
  bench::TerminalProgram program;
  if (!program.Start(bench::WizardPath(NORVANE_PATH), {"--version"}, Environment(prefix), 100, 40,
                     error))
    return -1;
  program.ReadUntil(
      [](const std::string& out) {
        return out.find("package") != std::string::npos &&
               out.find("\n", out.find("package")) != std::string::npos;
      },
      kBoundMs);
  program.ReadUntilQuiet(50, kBoundMs);
  return program.LastOutputSeconds() * 1000;
}

void Startup(benchmark::State& state) {
  bench::BenchPrefix prefix;
  if (prefix.path().empty()) {
    state.SkipWithError("no machine prefix");
    return;
  }
  std::vector<double> wizard, hello, version;
  std::string error;
  for (auto _ : state) {
    for (int run = 0; run < kRuns; ++run) {
      const double h = FirstScreenMs(CURSES_HELLO_PATH, {}, kHelloText, prefix.path(), &error);
      const double w =
          FirstScreenMs(bench::WizardPath(NORVANE_PATH), {}, kFirstPageText, prefix.path(), &error);
      const double v = VersionMs(prefix.path(), &error);
      if (h < 0 || w < 0 || v < 0) {
        std::fprintf(stderr, "bench_startup: run %d: %s\n", run + 1, error.c_str());
        continue;
      }
      hello.push_back(h);
      wizard.push_back(w);
      version.push_back(v);
    }
  }
  if (wizard.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  state.counters["first_page_ms"] = bench::Median(wizard);
  state.counters["curses_hello_ms"] = bench::Median(hello);
  state.counters["version_ms"] = bench::Median(version);
}

BENCHMARK(Startup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  const bench::Medians m = bench::RunBenchmarks(argc, argv);
  bench::PrintFigureAtMost("startup_first_page_ms_vs_curses_hello_ms",
                           m.Counter("Startup", "first_page_ms"),
                           m.Counter("Startup", "curses_hello_ms"), 3);
  return 0;
}
