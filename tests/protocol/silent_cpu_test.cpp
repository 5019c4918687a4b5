// What a run costs while the handset is silent, on the real clock: the wait
// loop must block, not spin. Disabled by default because it takes 30 s of
// real time; run it with --gtest_also_run_disabled_tests. It reports the CPU
// time and asserts nothing about it.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <memory>

#include "link/comm_link.h"
#include "platform/clock/real_clock.h"
#include "platform/dev/in_process_peer.h"
#include "protocol/test_command.h"
#include "tests/protocol/support/recording_window.h"
#include "tests/protocol/support/temp_prefix.h"

namespace {

using namespace norvane;

class SilentPeer : public platform::InProcessPeer {
 public:
  bool OnHostOpen(platform::HostChannel&) override { return true; }
  void OnHostClose() override {}
  void OnHostWrite(const std::uint8_t*, std::size_t) override {}
};

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

TEST(SilentHandset, DISABLED_ThirtySecondsOfSilenceOnTheRealClock) {
  norvane::testing::TempPrefix prefix;
  platform::ScopedClock clock(std::make_shared<platform::RealClock>(1.0));
  SilentPeer peer;
  platform::RegisterInProcessDevice("COM7", &peer);
  norvane::testing::RecordingWindow window;
  link::CommLink link;
  ASSERT_EQ(link.Open(7, 9600), protocol::RESULT_OK);

  const std::uint64_t start = platform::TheClock().Now();
  const double cpuBefore = CpuSeconds();
  protocol::TestCommand command(window.hwnd(), link);
  std::string answer;
  const std::string expected = "\r\n>";
  EXPECT_EQ(command.Execute("sum\r\n", &answer, &expected), protocol::RESULT_TIMEOUT);
  const double cpu = CpuSeconds() - cpuBefore;
  const std::uint64_t elapsed = platform::TheClock().Now() - start;

  std::printf("silent run: %llu ms elapsed, %.3f s CPU (%.2f%% of one core)\n",
              static_cast<unsigned long long>(elapsed), cpu, cpu * 100000.0 / elapsed);
  link.Close();
  platform::UnregisterInProcessDevice("COM7");
}

}  // namespace
