// Port discovery over the machine's registry, on the virtual clock (each
// registry read costs 1 ms of it).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/messages.h"
#include "link/port_discovery.h"
#include "platform/clock/virtual_clock.h"
#include "platform/reg/registry_file.h"
#include "platform/win/win.h"
#include "tests/link/support.h"
#include "tests/support/slow_timer_window.h"

namespace {

using namespace norvane;
using namespace norvane::platform;
using link::DiscoverPort;

constexpr char kFullData[] = "SYSTEM\\CurrentControlSet\\Enum\\R32\\DATA";
constexpr char kShortData[] = "Enum\\R32\\DATA";
constexpr char kFullModem[] = "SYSTEM\\CurrentControlSet\\Enum\\R32\\MODEM";
constexpr UINT WM_PING = WM_USER + 7;

// The window of the running procedure: logs the phases and other messages.
class ProcedureWindow : public WindowProcedure {
 public:
  ProcedureWindow() : hwnd(CreateWindowHandle(this)) {}
  // The window is destroyed in the destructor's body, while log still exists for a message that
  // arrives during the destruction.
  ~ProcedureWindow() override { DestroyWindow(hwnd); }
  LRESULT HandleMessage(HWND, UINT message, WPARAM wParam, LPARAM) override {
    // The phase number travels in wParam, so a status message with wParam 3 is logged as "phase3".
    if (message == common::WMU_STATUS) log.push_back("phase" + std::to_string(wParam));
    if (message == WM_PING) log.push_back("ping");
    return 0;
  }
  HWND hwnd;
  std::vector<std::string> log;
};

struct Value {
  const char* key;
  const char* name;
  std::string text;
};

struct DiscoveryCase {
  const char* name;
  std::vector<Value> values;
  int mode;
  // The COM number, or 0 when the search gave up. Numbers that cannot be a port count as not
  // found: COM300 must not come out as 44, its low 8 bits.
  int expected;
  std::uint64_t expectedMs;  // virtual time the search took
  friend void PrintTo(const DiscoveryCase& c, std::ostream* os) { *os << c.name; }
};

class Discovery : public ::testing::TestWithParam<DiscoveryCase> {
 protected:
  // Each table row runs in a new fixture and so with its own prefix; values of one row cannot be
  // found by the next.
  linktest::TempPrefix prefix_;
};

// A full pass reads 128 values, 1 ms each; ten seconds take 79 passes.
constexpr std::uint64_t kPassMs = 128;
// 10000 / 128 is 78, so the limit is 79 passes or 10112 ms. The time is judged by whole passes:
// one begun before ten seconds are over still runs to its end.
constexpr std::uint64_t kTimeLimitMs = (10000 / kPassMs + 1) * kPassMs;

TEST_P(Discovery, FindsThePort) {
  const DiscoveryCase& c = GetParam();
  // The values are stored before the virtual clock is installed, so storing them adds nothing to
  // the time measured.
  for (const Value& v : c.values) ASSERT_TRUE(SetRegistryValue(v.key, v.name, v.text));
  // The clock starts at 1000 and not at zero, so a search that took the time of day for the time
  // elapsed would miss expectedMs.
  auto clock = std::make_shared<VirtualClock>(1000);
  ScopedClock installed(clock);
  ProcedureWindow window;
  EXPECT_EQ(DiscoverPort(c.mode, window.hwnd), c.expected);
  EXPECT_EQ(clock->Now() - 1000, c.expectedMs);
  // A search that finds nothing must report the same two phases in the same order as one that
  // succeeds.
  EXPECT_EQ(window.log, (std::vector<std::string>{"phase3", "phase2"}));
}

// The times follow from one read per value, Port000 to Port063, full key first. Port007 is the
// eighth read, so 8 ms; Port002 of the short key comes after 64 misses, so 64 + 3. "COM" without
// digits ends the pass over its key: 1 read there, then 2 in the short key. Alone it makes a pass
// of 65 reads, and 154 passes take 10010 ms. COM300 is merely skipped, so Port001 is found on read
// 2. 255 spaces and "COM7" are 259 characters, which with the NUL fill 260 bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, Discovery,
    ::testing::Values(
        DiscoveryCase{"Port007HoldsCom4",
                      {{kFullData, "Port007", "COM4"}, {kShortData, "Port000", "COM9"}},
                      link::DISCOVER_DATA,
                      4,
                      8},
        DiscoveryCase{
            "OnlyTheShortKey", {{kShortData, "Port002", "COM6"}}, link::DISCOVER_DATA, 6, 64 + 3},
        DiscoveryCase{"ComWithoutDigitsGoesOnWithTheShortKey",
                      {{kFullData, "Port000", "COM"}, {kShortData, "Port001", "USB COM8"}},
                      link::DISCOVER_DATA,
                      8,
                      1 + 2},
        DiscoveryCase{"ComWithoutDigitsAloneUntilTheLimit",
                      {{kFullData, "Port000", "COM"}},
                      link::DISCOVER_DATA,
                      0,
                      (10000 / 65 + 1) * 65},
        DiscoveryCase{"DeviceNamespaceName",
                      {{kFullData, "Port000", "\\\\.\\COM11"}},
                      link::DISCOVER_DATA,
                      11,
                      1},
        DiscoveryCase{"LowestValueWins",
                      {{kFullData, "Port001", "COM7"}, {kFullData, "Port000", "COM3"}},
                      link::DISCOVER_DATA,
                      3,
                      1},
        DiscoveryCase{"Com300IsNoPortName",
                      {{kFullData, "Port000", "COM300"}, {kFullData, "Port001", "COM5"}},
                      link::DISCOVER_DATA,
                      5,
                      2},
        DiscoveryCase{"Com300NeverOpensItsLow8Bits",
                      {{kFullData, "Port000", "COM300"}},
                      link::DISCOVER_DATA,
                      0,
                      kTimeLimitMs},
        DiscoveryCase{"NegativeIsNoPortName",
                      {{kFullData, "Port000", "COM-3"}},
                      link::DISCOVER_DATA,
                      0,
                      kTimeLimitMs},
        DiscoveryCase{
            "AtoiReading", {{kFullData, "Port000", "COM +12abc"}}, link::DISCOVER_DATA, 12, 1},
        DiscoveryCase{"ModemKeys",
                      {{kFullModem, "Port063", "COM2"}, {kFullData, "Port000", "COM9"}},
                      link::DISCOVER_MODEM,
                      2,
                      64},
        DiscoveryCase{"TextOf259Characters",
                      {{kFullData, "Port000", std::string(255, ' ') + "COM7"}},
                      link::DISCOVER_DATA,
                      7,
                      1},
        DiscoveryCase{"NeitherKey", {}, link::DISCOVER_DATA, 0, kTimeLimitMs}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(DiscoveryLimits, AValueFillingTheBufferWithoutNulIsNotRead) {
  linktest::TempPrefix prefix;
  // 260 bytes of binary data that end in "COM7": no room for a NUL.
  RegistryValue value{"Port000", REG_BINARY, std::vector<std::uint8_t>(256, ' ')};
  // These four bytes bring the data from 256 to 260, exactly the size of the buffer below.
  for (char c : std::string("COM7")) value.data.push_back(static_cast<std::uint8_t>(c));
  ASSERT_TRUE(SetRegistryValue(kFullData, value));
  ASSERT_TRUE(SetRegistryValue(kShortData, "Port000", "COM2"));
  char buffer[260];
  EXPECT_FALSE(
      link::ReadRegistryText(HKEY_LOCAL_MACHINE, kFullData, "Port000", buffer, sizeof buffer));
  auto clock = std::make_shared<VirtualClock>();
  ScopedClock installed(clock);
  // The unreadable value does not end the search: it goes on to the short key and finds COM2.
  // Without a window there is nobody to tell the phases to.
  EXPECT_EQ(DiscoverPort(link::DISCOVER_DATA, nullptr), 2);
}

TEST(DiscoveryLimits, ReadRegistryTextNeverCutsAText) {
  linktest::TempPrefix prefix;
  ASSERT_TRUE(SetRegistryValue(kFullData, "Port000", "COM12"));
  char buffer[8];
  // "COM12" needs 6 bytes with its NUL. A size of 5 must fail outright, while 6 is just enough.
  EXPECT_FALSE(link::ReadRegistryText(HKEY_LOCAL_MACHINE, kFullData, "Port000", buffer, 5))
      << "COM1 would open another port";
  EXPECT_TRUE(link::ReadRegistryText(HKEY_LOCAL_MACHINE, kFullData, "Port000", buffer, 6));
  EXPECT_STREQ(buffer, "COM12");
  // Only the full path was stored, so a key named Enum directly below the root does not exist.
  EXPECT_FALSE(link::ReadRegistryText(HKEY_LOCAL_MACHINE, "Enum", "Port000", buffer, 6));
}

TEST(DiscoveryLimits, DispatchesMessagesWhileSearching) {
  linktest::TempPrefix prefix;
  auto clock = std::make_shared<VirtualClock>();
  ScopedClock installed(clock);
  ProcedureWindow window;
  // The ping waits in the queue from before the search, so it can be logged only if the search
  // itself dispatches messages.
  PostMessage(window.hwnd, WM_PING, 0, 0);
  SetTimer(window.hwnd, 1, 1000);
  EXPECT_EQ(DiscoverPort(link::DISCOVER_MODEM, window.hwnd), 0);
  // Fatal on failure, because the lines below index into the log.
  ASSERT_GE(window.log.size(), 3u);
  // The phase comes before a ping that was posted earlier, so it must be sent straight to the
  // window; posted, it would queue up behind the ping.
  EXPECT_EQ(window.log.front(), "phase3");
  EXPECT_EQ(window.log[1], "ping");
  EXPECT_EQ(window.log.back(), "phase2");
  KillTimer(window.hwnd, 1);
}

// The search pumps the queue between its reads while the version-up page's
// animation plays: a frame slower than its period keeps a timer due at every
// pump, and the search still ends at its time limit, with the frames drawn.
TEST(DiscoveryLimits, EndsWhileATimerIsAlwaysDue) {
  linktest::TempPrefix prefix;
  auto clock = std::make_shared<VirtualClock>();
  ScopedClock installed(clock);
  testsupport::SlowTimerWindow slow;
  const std::uint64_t start = clock->Now();
  EXPECT_EQ(DiscoverPort(link::DISCOVER_DATA, nullptr), 0);
  EXPECT_GE(clock->Now() - start, 10000u);
  // A pass over the 128 values, each read followed by a pump of two ticks.
  const std::uint64_t slowPass = kPassMs * (1 + 2 * testsupport::SlowTimerWindow::kHandlerMs);
  EXPECT_LE(clock->Now() - start, 10000u + slowPass);
  // Without this the time bounds could also be met by a search that never dispatched the timer.
  EXPECT_GT(slow.ticks, 0);
}

// The driver registers the port only after the handset has restarted.
class LateDriver : public TimedSource {
 public:
  explicit LateDriver(std::uint64_t at) : at_(at) {}
  // Once fired, the source is never due again, so the clock passes 3000 without calling it a
  // second time.
  std::uint64_t NextDue() override { return done_ ? kForever : at_; }
  void Fire(std::uint64_t) override {
    // Set before the registry is written, so that NextDue() already answers kForever should the
    // write consult the clock.
    done_ = true;
    SetRegistryValue(kShortData, "Port000", "COM9");
  }

 private:
  std::uint64_t at_;
  bool done_ = false;
};

TEST(DiscoveryLimits, FindsAPortRegisteredDuringTheSearch) {
  linktest::TempPrefix prefix;
  auto clock = std::make_shared<VirtualClock>();
  ScopedClock installed(clock);
  LateDriver driver(3000);
  clock->AddTimedSource(&driver);
  EXPECT_EQ(DiscoverPort(link::DISCOVER_DATA, nullptr), 9);
  EXPECT_GE(clock->Now(), 3000u);
  // The worst case is a value registered just after its slot was read: the search returns to it
  // one pass of 128 reads later. The extra 1 covers the read under way.
  EXPECT_LT(clock->Now(), 3000u + kPassMs + 1);
  // The clock was given a plain pointer to a local object, so it must let go of the driver before
  // the driver is destroyed.
  clock->RemoveTimedSource(&driver);
}

}  // namespace
