// The in-process handset behind the system's own serial link: its ports found
// by port discovery in the registry that the driver stand-in wrote, opened by
// the link, and answered through the serial read thread under the virtual
// clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "common/result_code.h"
#include "link/comm_link.h"
#include "link/port_discovery.h"
#include "norvane/settings.h"
#include "platform/clock/virtual_clock.h"
#include "sim/in_process_handset.h"
#include "temp_dir.h"
#include "wire_builders.h"

namespace norvane::sim::test {
namespace {

class LinkIntegrationTest : public testing::Test {
 protected:
  void SetUp() override { ::setenv("NORVANE_PREFIX", dir_.path().c_str(), 1); }
  void TearDown() override { ::unsetenv("NORVANE_PREFIX"); }

  // Receives until `tail` has come, moving time 100 ms at a time.
  std::string ReceiveUntil(link::CommLink& link, const std::string& tail, int steps = 300) {
    std::string got;
    for (int i = 0; i < steps && got.find(tail) == std::string::npos; ++i) {
      std::uint8_t buffer[4096];
      const std::uint32_t n = link.Receive(buffer, sizeof buffer);
      got.append(buffer, buffer + n);
      if (n == 0) clock_->Advance(100);
    }
    return got;
  }
  void Send(link::CommLink& link, const Bytes& bytes) {
    link.Send(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  }

  TempDir dir_;
  std::shared_ptr<platform::VirtualClock> clock_ = std::make_shared<platform::VirtualClock>();
  platform::ScopedClock installed_{clock_};
};

TEST_F(LinkIntegrationTest, TheVersionCheckThroughTheRealLink) {
  InProcessHandset handset(HandsetOptions{}, *clock_, PlatformDeviceTable(), dir_.path());
  ASSERT_TRUE(handset.errors().empty());

  const std::uint8_t dataPort = link::DiscoverPort(link::DISCOVER_DATA, nullptr);
  ASSERT_EQ(dataPort, 5);
  {
    link::CommLink data;
    ASSERT_EQ(data.Open(dataPort, 9600), common::RESULT_OK);
    EXPECT_NE(ReceiveUntil(data, "\x15").find('\x15'), std::string::npos);
    Send(data, BlockFrame(1, CommandHeaderBytes("SH", "RST")));
    data.Close();
  }
  const std::uint8_t modemPort = link::DiscoverPort(link::DISCOVER_MODEM, nullptr);
  ASSERT_EQ(modemPort, 6);
  {
    link::CommLink modem;
    ASSERT_EQ(modem.Open(modemPort, 9600), common::RESULT_OK);
    Send(modem,
         ToBytes("AT" + std::string(settings::kAccessCode, settings::kAccessCodeLength) + "\r\n"));
    Send(modem, ToBytes("reboot loader\r\n"));
    EXPECT_NE(ReceiveUntil(modem, "\r\n>").find("\r\n>"), std::string::npos);
    clock_->Advance(6000);  // the handset reboots under the open port
    modem.Close();
  }
  EXPECT_TRUE(handset.inLoader());
  ASSERT_EQ(link::DiscoverPort(link::DISCOVER_DATA, nullptr), 5);
  link::CommLink data;
  ASSERT_EQ(data.Open(5, 9600), common::RESULT_OK);
  ReceiveUntil(data, "\x15");
  data.ClearReceive();
  Send(data, BlockFrame(1, CommandHeaderBytes("VER", "Complete")));
  const std::string answer = ReceiveUntil(data, ">>>");
  EXPECT_NE(CleanAnswer(Bytes(answer.begin(), answer.end())).find(kDefaultVersionText),
            std::string::npos)
      << answer;
  data.Close();
}

}  // namespace
}  // namespace norvane::sim::test
