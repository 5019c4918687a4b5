// The handset on real ptys, as hv82tl-sim runs it: what a host holding its
// ports sees when it restarts.
#include "sim/program/pty_handset.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "norvane/settings.h"
#include "platform/clock/virtual_clock.h"
#include "platform/fd/unique_fd.h"
#include "sim/driver/usb_driver.h"
#include "temp_dir.h"

namespace norvane::sim::test {
namespace {

bool HungUp(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) == 1 && (p.revents & POLLHUP) != 0;
}

bool HasPhase(const HandsetReport& report, const std::string& phase) {
  return std::find(report.phases.begin(), report.phases.end(), phase) != report.phases.end();
}

// The driver syncs the registry file to disk each time it changes it, which
// on a busy machine can take longer than the host's pauses before it looks
// for the ports again; here the change fails outright (the registry became a
// folder). The restarting handset is gone from the bus at once: both of its
// ports hang up before the driver is told, so that a host never finds the
// modem port of the handset that went away still open, behind the data
// port's registry change, and writes into it what nobody reads.
TEST(PtyHandsetTest, ARestartHangsUpEveryPortBeforeTheDriverChangesTheRegistry) {
  TempDir dir;
  UsbDriver driver(dir.path(), RegistryKeys::kFull);
  std::string error;
  ASSERT_TRUE(driver.Prepare(&error)) << error;
  platform::VirtualClock clock;
  const HandsetOptions options;
  PtyHandset handset(options, driver, clock, 1, false);
  ASSERT_TRUE(handset.Start(&error)) << error;

  const platform::UniqueFd data(
      ::open(driver.linkPath(options.dataPort).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK));
  const platform::UniqueFd modem(
      ::open(driver.linkPath(options.modemPort).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK));
  ASSERT_TRUE(data);
  ASSERT_TRUE(modem);
  ASSERT_TRUE(handset.Pass(0, &error)) << error;  // the handset sees the host
  const std::string commands = "AT" +
                               std::string(settings::kAccessCode, settings::kAccessCodeLength) +
                               "\r\nreboot loader\r\n";
  ASSERT_EQ(::write(modem.Get(), commands.data(), commands.size()),
            static_cast<ssize_t>(commands.size()));
  for (int i = 0; i < 100 && !HasPhase(handset.report(), "reboot into the loader"); ++i) {
    ASSERT_TRUE(handset.Pass(10, &error)) << error;
  }
  ASSERT_TRUE(HasPhase(handset.report(), "reboot into the loader"));
  ASSERT_FALSE(HungUp(modem.Get()));

  const std::string registry = driver.registryPath();
  ASSERT_EQ(std::rename(registry.c_str(), (registry + ".kept").c_str()), 0);
  ASSERT_EQ(::mkdir(registry.c_str(), 0700), 0);
  clock.Advance(options.timing.rebootDelayMs);
  EXPECT_FALSE(handset.Pass(0, &error));  // the data port's withdrawal fails
  EXPECT_TRUE(HungUp(data.Get()));
  EXPECT_TRUE(HungUp(modem.Get()));
}

}  // namespace
}  // namespace norvane::sim::test
