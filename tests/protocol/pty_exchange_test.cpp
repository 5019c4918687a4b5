// Exchanges one after the other over a real pty on the real clock, as a
// user's tty carries them: each exchange sees only what the handset sends
// after it has started, whatever came in between.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "link/comm_link.h"
#include "link/trace_log_switch.h"
#include "platform/clock/real_clock.h"
#include "protocol/block_frame.h"
#include "protocol/pre_loader.h"
#include "protocol/xmodem_download.h"
#include "tests/link/support.h"
#include "tests/protocol/support/recording_window.h"
#include "tests/protocol/support/wire_bytes.h"

namespace {

using namespace norvane;
using linktest::Bytes;

using namespace norvane::testing::wire;
constexpr std::uint32_t kPort = 8;
// The end pause of a transfer (6,000 ms) lasts 300 ms, time enough for the
// read thread of a loaded machine to deliver what came meanwhile; the
// response period (30 s) 1.5 s.
constexpr double kTimeScale = 20;

class PtyExchanges : public ::testing::Test {
 protected:
  void SetUp() override {
    link::traceLogEnabled.store(false);
    prefix_.LinkPort(kPort, pty_.slave());
    ASSERT_EQ(link_.Open(kPort, 9600), common::RESULT_OK);
  }
  void TearDown() override { link_.Close(); }

  linktest::TempPrefix prefix_;
  linktest::PtyPair pty_;
  platform::ScopedClock clock_{std::make_shared<platform::RealClock>(kTimeScale)};
  norvane::testing::RecordingWindow window_;
  link::CommLink link_;
};

TEST_F(PtyExchanges, WhatTheLoaderSentDuringTheEndPauseNeverReachesThePreloaderPhase) {
  // A two-block image with the pause before the end byte: the loader's ACK
  // of the last block, and a byte of noise after it, arrive while the host
  // pauses, and nobody asks for them. The preloader phase that follows must
  // report only what the handset sends once it runs.
  Bytes image(protocol::kHeaderBlockSize + protocol::kBlockDataSize, 0x5A);
  std::atomic<bool> loaderDone{false};
  std::thread loader([&] {
    pty_.Write({NAK});
    if (pty_.Read(protocol::kBlockFrameSize).size() != protocol::kBlockFrameSize) return;
    pty_.Write({ACK});
    if (pty_.Read(protocol::kBlockFrameSize).size() != protocol::kBlockFrameSize) return;
    pty_.Write({ACK, 0xFF});
    if (pty_.Read(1) != Bytes{END}) return;
    loaderDone.store(true);
    // The preloader phase: its progress comes well after the phase began.
    linktest::PauseRealTime(200);
    pty_.Write({5});
    linktest::PauseRealTime(20);
    pty_.Write({100});
  });

  protocol::XModemDownLoad transfer(window_.hwnd(), link_);
  const common::ResultCode sent =
      transfer.Download(image.data(), static_cast<std::uint32_t>(image.size()), true, true, 0);
  window_.Clear();
  protocol::PreLoader preLoader(window_.hwnd(), link_);
  const common::ResultCode phase = preLoader.Execute();
  loader.join();

  EXPECT_EQ(sent, common::RESULT_OK);
  EXPECT_TRUE(loaderDone.load()) << "the loader did not see the whole transfer";
  EXPECT_EQ(phase, common::RESULT_OK);
  EXPECT_EQ(window_.progress(), std::vector<std::uint32_t>{5})
      << "a byte from before the phase was taken for its progress";
}

TEST_F(PtyExchanges, ClearingDropsWhatCameBeforeAndKeepsWhatComesAfter) {
  pty_.Write({'o', 'l', 'd'});
  // The read thread has queued it by now.
  linktest::PauseRealTime(50);
  link_.ClearReceive();
  pty_.Write({'n', 'e', 'w'});
  Bytes got;
  for (int i = 0; i < 500 && got.size() < 3; ++i) {
    std::uint8_t buffer[16];
    const std::uint32_t n = link_.Receive(buffer, sizeof buffer);
    got.insert(got.end(), buffer, buffer + n);
    if (n == 0) linktest::PauseRealTime(10);
  }
  EXPECT_EQ(got, (Bytes{'n', 'e', 'w'}));
}

}  // namespace
