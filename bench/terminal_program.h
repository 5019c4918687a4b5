// A program started on a terminal of its own, as a user's terminal starts
// it: a new session whose controlling terminal is the slave of a fresh pty of
// a given size, standard input, output and error on it, and the benchmark
// reading what it draws on the master. Every program of a figure is started
// the same way, so that the same costs weigh on each.
//
// The output is read as it comes (a program whose terminal is not read stops
// drawing) and cut into bursts: the bytes of one frame arrive together, and
// a pause of kBurstGapMs ends a burst.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bench/stopwatch.h"

namespace norvane::bench {

inline constexpr double kBurstGapMs = 5;

class TerminalProgram {
 public:
  TerminalProgram() = default;
  ~TerminalProgram();
  TerminalProgram(const TerminalProgram&) = delete;
  TerminalProgram& operator=(const TerminalProgram&) = delete;

  // Starts `path` with `args` (argv[1..]) and the environment `env`
  // ("NAME=value" each, and nothing else) on a terminal of `columns` x `rows`.
  // The stopwatch starts just before the program does.
  bool Start(const std::string& path, const std::vector<std::string>& args,
             const std::vector<std::string>& env, int columns, int rows, std::string* error);

  // Reads the output until `done` holds for what came so far (all of it), or
  // `maxMs` passed; whether `done` held.
  bool ReadUntil(const std::function<bool(const std::string& output)>& done, double maxMs);
  // Reads until nothing came for `quietMs`, at most `maxMs`; whether it got
  // that quiet.
  bool ReadUntilQuiet(double quietMs, double maxMs);
  // Reads (and keeps counting bursts) for `ms`.
  void ReadFor(double ms);
  // Types `bytes` on the terminal.
  void Type(const std::string& bytes);
  // Ends the program (SIGKILL) and waits for it.
  void Kill();

  pid_t pid() const { return pid_; }
  // Seconds since the start, by the stopwatch.
  double Seconds() const { return watch_.Seconds(); }
  // When the last byte came, in seconds since the start; negative before any.
  double LastOutputSeconds() const { return lastOutput_; }
  std::uint64_t Bursts() const { return bursts_; }
  const std::string& Output() const { return output_; }

 private:
  // Waits up to `ms` for output and takes it; false when none came.
  bool ReadOnce(double ms);

  pid_t pid_ = -1;
  int master_ = -1;
  Stopwatch watch_;
  std::string output_;
  double lastOutput_ = -1;
  std::uint64_t bursts_ = 0;
};

// The wizard that a figure measures: `built` (the build's norvane), unless
// NORVANE_BENCH_WIZARD names another (to measure an older build's wizard
// with the same benchmark).
std::string WizardPath(const char* built);

// CPU time (user and system, all its threads, those that ended too) that
// the process `pid` has used so far, in seconds; negative when it cannot be
// read.
double ProcessCpuSeconds(pid_t pid);

}  // namespace norvane::bench
