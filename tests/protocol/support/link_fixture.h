// The protocol objects' world in a test: the virtual clock, a machine prefix,
// a scripted far end registered as an in-process device, an open link to it
// and a window that records the reports.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "link/comm_link.h"
#include "platform/clock/virtual_clock.h"
#include "tests/protocol/support/recording_window.h"
#include "tests/protocol/support/scripted_peer.h"
#include "tests/support/temp_prefix.h"

namespace norvane::testing {

// What one send costs: the pause that follows every write.
inline constexpr std::uint64_t kWriteMs = 10;

class LinkFixture : public ::testing::Test {
 protected:
  static constexpr std::uint32_t kPort = 5;

  LinkFixture();
  void SetUp() override;
  void TearDown() override;

  std::uint64_t Now() const { return clock_->Now(); }
  // Lets bytes in flight arrive at the host without moving time.
  void Settle() { clock_->WaitQuiescent(); }

  testsupport::TempPrefix prefix_;
  std::shared_ptr<platform::VirtualClock> clock_;
  platform::ScopedClock scopedClock_;
  ScriptedPeer peer_;
  RecordingWindow window_;
  link::CommLink link_;
};

}  // namespace norvane::testing
