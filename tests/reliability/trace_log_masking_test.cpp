// The trace log's masking as a property: traffic holding the access code and
// the shipment code (and beginnings of them), cut into random chunks both
// ways through a real link and its read thread, never shows either code in
// the log, nor more than a code's first character where a chunk ends.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "link/comm_link.h"
#include "link/comm_log.h"
#include "link/trace_log_switch.h"
#include "norvane/settings.h"
#include "platform/clock/virtual_clock.h"
#include "platform/dev/in_process_peer.h"
#include "tests/reliability/fault_schedule.h"
#include "tests/reliability/trace_log_check.h"
#include "tests/support/process_state.h"
#include "tests/support/temp_prefix.h"

namespace {

using namespace norvane;
using norvane::reliability::SeedSequence;
using Bytes = std::vector<std::uint8_t>;

const std::string kAccess(settings::kAccessCode, settings::kAccessCodeLength);
const std::string kShipment(settings::kShipmentCode, settings::kShipmentCodeLength);

// Answers every write with the same bytes, cut into pieces that reach the
// host one millisecond apart, so that each is a chunk of its own.
class EchoInPieces : public platform::InProcessPeer, public platform::TimedSource {
 public:
  EchoInPieces(platform::VirtualClock& clock, SeedSequence& cuts) : clock_(clock), cuts_(cuts) {
    clock_.AddTimedSource(this);
  }
  ~EchoInPieces() override { clock_.RemoveTimedSource(this); }

  bool OnHostOpen(platform::HostChannel& c) override {
    channel_ = &c;
    return true;
  }
  void OnHostClose() override { channel_ = nullptr; }
  void OnHostWrite(const std::uint8_t* data, std::size_t size) override {
    for (std::size_t at = 0; at < size;) {
      const std::size_t n = std::min<std::size_t>(size - at, 1 + cuts_.Below(20));
      pieces_.emplace_back(data + at, data + at + n);
      at += n;
    }
  }
  std::uint64_t NextDue() override {
    return pieces_.empty() ? platform::kForever : clock_.Now() + 1;
  }
  void Fire(std::uint64_t) override {
    if (channel_ != nullptr) channel_->SendToHost(pieces_.front().data(), pieces_.front().size());
    pieces_.pop_front();
  }

 private:
  platform::VirtualClock& clock_;
  SeedSequence& cuts_;
  platform::HostChannel* channel_ = nullptr;
  std::deque<Bytes> pieces_;
};

// The commands with codes, beginnings of codes and filler that shares no
// character with them, in an order of the seed's choosing.
std::string Traffic(SeedSequence& r) {
  std::string t = "AT" + kAccess + "\r\n";
  const int parts = 6 + static_cast<int>(r.Below(10));
  for (int i = 0; i < parts; ++i) {
    switch (r.Below(5)) {
      case 0:
        t += "AT" + kAccess + "\r\n";
        break;
      case 1:
        t += kShipment + "shipment kelv noclear\r\n";
        break;
      case 2: {
        const std::string& code = r.Below(2) == 0 ? kAccess : kShipment;
        t += code.substr(0, 1 + r.Below(static_cast<std::uint32_t>(code.size() - 1)));
        break;
      }
      case 3:
        t += kAccess + kAccess;
        break;
      default:
        for (std::uint32_t n = r.Below(70); n > 0; --n)
          t += static_cast<char>(0x80 + r.Below(0x7F));
    }
  }
  return t;
}

TEST(TraceLogMasking, NoCodeShowsWhateverTheChunks) {
  for (std::uint64_t seed = 0; seed < 200; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    testsupport::TempPrefix prefix;
    auto clock = std::make_shared<platform::VirtualClock>(1000000);
    platform::ScopedClock installed(clock);
    testsupport::ResetLinkState();
    link::traceLogEnabled = true;
    SeedSequence r(seed);
    EchoInPieces far(*clock, r);
    platform::RegisterInProcessDevice("COM5", &far);
    {
      link::CommLink link;
      ASSERT_EQ(link.Open(5, 9600), 0u);
      const std::string traffic = Traffic(r);
      // The first send is the access command's "AT" alone: a line of its own
      // that marks this link as one that carries the codes.
      std::size_t at = 0;
      for (std::size_t n = 2; at < traffic.size(); n = 1 + r.Below(24)) {
        n = std::min(n, traffic.size() - at);
        link.Send(reinterpret_cast<const std::uint8_t*>(traffic.data() + at),
                  static_cast<std::uint32_t>(n));
        at += n;
      }
      clock->Advance(5000);  // the rest of the echo
      link.Close();
    }
    platform::UnregisterInProcessDevice("COM5");
    testsupport::ResetLinkState();
    int links = 0;
    const std::vector<std::string> violations =
        reliability::CheckTraceLog(prefix.TraceLog(), &links);
    EXPECT_TRUE(violations.empty()) << violations.front();
    EXPECT_EQ(links, 1) << "the link's records are not in the log";
  }
}

}  // namespace
