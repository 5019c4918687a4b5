// Seeded fault runs: the whole version check and version-up, once per seed,
// each against a schedule of faults that the seed picks, all on the virtual
// clock and the same way every time.
//
//   ctest -L controller                   a few hundred seeds, in shards
//   NORVANE_SEED=N <this program> --gtest_filter='SeededFaultRun.Replay'
//                                         one seed again, with its schedule
//   NORVANE_SEEDS=FIRST:COUNT <this program> --gtest_filter='SeededFaultRun.Range'
//                                         any range, one line per seed
//   tests/reliability/run_seeds COUNT     a range in parallel, with a summary
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "tests/reliability/private_modes.h"
#include "tests/reliability/seeded_run.h"
#include "tests/support/temp_prefix.h"

namespace {

using norvane::reliability::RunOutcome;
using norvane::reliability::RunSeed;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kSeedsPerShard = 4;  // the sanitizers make a run ten times slower
#else
constexpr int kSeedsPerShard = 50;
#endif
constexpr int kShards = 6;
constexpr int kRealSecondsPerRun = 300;  // a run that takes longer hangs

std::string Program() {
  char path[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : "seeded_fault_runs";
}

std::string ReplayCommand(std::uint64_t seed) {
  return "NORVANE_SEED=" + std::to_string(seed) + " " + Program() +
         " --gtest_filter='SeededFaultRun.Replay'";
}

// A run that hangs in real time (no virtual time passing) never reaches its
// own bound: this names the seed and stops the program.
class HangGuard {
 public:
  HangGuard() : thread_([this] { Watch(); }) {}
  ~HangGuard() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  void Running(std::uint64_t seed) {
    {
      std::lock_guard lock(mutex_);
      seed_ = seed;
      ++generation_;
    }
    changed_.notify_all();
  }

 private:
  void Watch() {
    std::unique_lock lock(mutex_);
    while (!done_) {
      const std::uint64_t generation = generation_;
      if (changed_.wait_for(lock, std::chrono::seconds(kRealSecondsPerRun),
                            [&] { return done_ || generation_ != generation; })) {
        continue;
      }
      std::fprintf(stderr, "seed %llu hangs: no end after %d s\nreplay: %s\n",
                   static_cast<unsigned long long>(seed_), kRealSecondsPerRun,
                   ReplayCommand(seed_).c_str());
      std::abort();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t seed_ = 0;
  std::uint64_t generation_ = 0;
  bool done_ = false;
  std::thread thread_;
};

void Check(const RunOutcome& outcome) {
  EXPECT_TRUE(outcome.ok()) << outcome.Describe()
                            << "\nreplay: " << ReplayCommand(outcome.schedule.seed);
}

class SeededFaultRuns : public ::testing::TestWithParam<int> {};

TEST_P(SeededFaultRuns, KeepEveryInvariant) {
  HangGuard guard;
  for (int i = 0; i < kSeedsPerShard; ++i) {
    const auto seed = static_cast<std::uint64_t>(GetParam() * kSeedsPerShard + i);
    guard.Running(seed);
    Check(RunSeed(seed));
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, SeededFaultRuns, ::testing::Range(0, kShards));

// A clean run and a failing one under umask 0: nothing may rely on the
// user's umask to keep the prefix, the registry and the trace log private.
TEST(SeededFaultRun, KeepsThePrefixPrivateUnderAnOpenUmask) {
  // Its thread comes first: ThreadSanitizer starts a thread of its own with
  // a program's first, which must not count as a run's leftover.
  HangGuard guard;
  const mode_t previous = umask(0);
  for (const std::uint64_t seed : {0, 1}) {
    guard.Running(seed);
    Check(RunSeed(seed));
  }
  umask(previous);
}

TEST(SeededFaultRun, TheModeCheckSeesAFileOthersMayRead) {
  const norvane::testsupport::TempPrefix prefix;
  ASSERT_EQ(mkdir(prefix.root().c_str(), 0700), 0);
  const std::string file = prefix.root() + "/system.reg";
  std::FILE* f = std::fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  chmod(file.c_str(), 0644);
  EXPECT_EQ(norvane::reliability::CheckPrivateModes(prefix.root()).size(), 1u);
  chmod(file.c_str(), 0600);
  EXPECT_TRUE(norvane::reliability::CheckPrivateModes(prefix.root()).empty());
}

TEST(SeededFaultRun, Replay) {
  const char* seed = std::getenv("NORVANE_SEED");
  if (seed == nullptr) GTEST_SKIP() << "NORVANE_SEED names the seed to replay";
  const RunOutcome outcome = RunSeed(std::strtoull(seed, nullptr, 10));
  std::printf("%s\n  the handset's phases:\n", outcome.Describe().c_str());
  for (const std::string& phase : outcome.phases) std::printf("    %s\n", phase.c_str());
  Check(outcome);
}

// One line per seed: "run N <virtual seconds> <page> <code> <handset outcome>
// <ok|VIOLATION>".
TEST(SeededFaultRun, Range) {
  const char* range = std::getenv("NORVANE_SEEDS");
  if (range == nullptr) GTEST_SKIP() << "NORVANE_SEEDS=FIRST:COUNT names the seeds";
  char* rest = nullptr;
  const std::uint64_t first = std::strtoull(range, &rest, 10);
  const std::uint64_t count = *rest == ':' ? std::strtoull(rest + 1, nullptr, 10) : 1;
  HangGuard guard;
  for (std::uint64_t seed = first; seed < first + count; ++seed) {
    guard.Running(seed);
    const RunOutcome outcome = RunSeed(seed);
    const char* name = norvane::common::ResultCodeName(outcome.end.code);
    std::printf("run %llu %llu %s %s %s %s\n", static_cast<unsigned long long>(seed),
                static_cast<unsigned long long>(outcome.virtualMs / 1000),
                norvane::reliability::PageName(outcome.end.page), name != nullptr ? name : "?",
                norvane::sim::OutcomeName(outcome.handset), outcome.ok() ? "ok" : "VIOLATION");
    std::fflush(stdout);
    Check(outcome);
  }
}

}  // namespace
