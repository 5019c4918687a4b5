#include "tests/protocol/support/link_fixture.h"

#include "platform/dev/in_process_peer.h"

namespace norvane::testing {

// Starts away from 0 so that a tick of 0 never passes for "not recorded".
LinkFixture::LinkFixture()
    : clock_(std::make_shared<platform::VirtualClock>(1000000)),
      scopedClock_(clock_),
      peer_(*clock_) {}

void LinkFixture::SetUp() {
  platform::RegisterInProcessDevice("COM" + std::to_string(kPort), &peer_);
  ASSERT_EQ(link_.Open(kPort, 9600), common::RESULT_OK);
}

void LinkFixture::TearDown() {
  link_.Close();
  platform::UnregisterInProcessDevice("COM" + std::to_string(kPort));
}

}  // namespace norvane::testing
