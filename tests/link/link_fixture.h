// A link test: its own machine prefix, the trace log on and fresh, the
// virtual clock, and a simulated far end registered as COM5.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "link/comm_log.h"
#include "link/trace_log_switch.h"
#include "platform/clock/virtual_clock.h"
#include "platform/dev/in_process_peer.h"
#include "tests/link/support.h"
#include "tests/support/process_state.h"

namespace norvane::linktest {

// The far end: keeps what the host wrote, answers each write with `answer`.
class FarEnd : public platform::InProcessPeer {
 public:
  bool OnHostOpen(platform::HostChannel& c) override {
    std::lock_guard lock(mutex);
    events.push_back("open");
    channel = &c;
    return true;
  }
  void OnHostClose() override {
    std::lock_guard lock(mutex);
    events.push_back("close");
    channel = nullptr;
  }
  void OnHostWrite(const std::uint8_t* data, std::size_t size) override {
    std::lock_guard lock(mutex);
    written.insert(written.end(), data, data + size);
    if (!answer.empty() && channel != nullptr) channel->SendToHost(answer.data(), answer.size());
  }
  void Send(const std::string& text) {
    std::lock_guard lock(mutex);
    if (channel != nullptr) {
      channel->SendToHost(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    }
  }

  std::mutex mutex;
  platform::HostChannel* channel = nullptr;
  std::vector<std::string> events;
  Bytes written;
  Bytes answer;
};

class LinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::ResetLinkState();
    link::traceLogEnabled.store(true);
    platform::RegisterInProcessDevice("COM5", &far_);
  }
  void TearDown() override {
    platform::UnregisterInProcessDevice("COM5");
    testsupport::ResetLinkState();
  }

  std::string Log() const {
    return ReadWholeFile(prefix_.DriveC("HV82TL.log")).value_or("<no file>");
  }

  TempPrefix prefix_;
  std::shared_ptr<platform::VirtualClock> clock_ = std::make_shared<platform::VirtualClock>();
  platform::ScopedClock installed_{clock_};
  FarEnd far_;
};

// Two lower-case hex digits per byte.
inline std::string Hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

// The hex of `n` masked bytes.
inline std::string MaskedHex(std::size_t n) {
  std::string hex;
  for (std::size_t i = 0; i < n; ++i) hex += "2a";
  return hex;
}

}  // namespace norvane::linktest
