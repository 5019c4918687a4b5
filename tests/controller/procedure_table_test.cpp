// The controller's procedures against the simulated handset, one row per
// case: the handset's fault, the result, the phases the page saw, and what
// the handset received. Virtual time makes every pause and time-out exact.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "common/messages.h"
#include "norvane/package_sums.h"
#include "norvane/settings.h"
#include "package/image_header.h"
#include "protocol/ver_up_controller.h"
#include "protocol/xmodem_download.h"
#include "sim/flash.h"
#include "tests/controller/controller_world.h"

namespace {

using namespace norvane;
using namespace norvane::protocol;
using namespace norvane::common;
using norvane::testing::ControllerWorld;
using norvane::testing::FirstImage;
using norvane::testing::SecondImage;
using Phases = std::vector<std::uint32_t>;

// --- What the procedures cost in virtual time -------------------------------
// Every pause below is one of the controller's; the rest is what the
// exchanges take with the test handset: one registry read per port search
// that finds the port at once, the 10 ms pause after every write to the
// port, 10 ms until the loader's next NAK, the handset's preloader
// and FFS progress, and the time its command line takes to sum, to write the
// shipment setting and to finalise.
constexpr std::uint64_t kRegistryReadMs = 1;
constexpr std::uint64_t kWriteMs = 10;
constexpr std::uint64_t kNakWaitMs = 10;
constexpr std::uint64_t kPagePauseMs = 2400;
// 128 registry reads a pass, passes until ten seconds have gone.
constexpr std::uint64_t kFruitlessSearchMs = (10000 + 127) / 128 * 128;

std::uint64_t Blocks(const package::DownLoadImage& image) {
  return 1 + (image.GetLength() - package::kFirstBlockSize) / package::kBlockSize;
}

// From the end byte: the preloader counts 0 to 100 after its delay, then the
// FFS phase does the same and sends its two NAKs.
std::uint64_t ArmPhasesMs(const sim::Timing& t) {
  return 2 * (t.phaseDelayMs + 100 * t.progressIntervalMs) + 2 * t.progressIntervalMs;
}

std::uint64_t VersionCheckMs() {
  const std::uint64_t reset = kRegistryReadMs + kOpenRetryPauseMs + kDataPortPauseMs +
                              kResetHeaderPauseMs + kNakWaitMs + kWriteMs + kClosePauseMs;
  const std::uint64_t reboot = kRegistryReadMs + kOpenRetryPauseMs + kModemPortPauseMs + kWriteMs +
                               kCommandPauseMs + kWriteMs + kClosePauseMs;
  const std::uint64_t version = kRegistryReadMs + kOpenRetryPauseMs + kDataPortPauseMs +
                                kNakWaitMs + kWriteMs + kClosePauseMs;
  return reset + kPagePauseMs + reboot + version;
}

std::uint64_t VersionUpMs() {
  const sim::Timing timing = norvane::testing::TestHandset().timing;
  const std::uint64_t first = kRegistryReadMs + kOpenRetryPauseMs + kDataPortPauseMs + kNakWaitMs +
                              Blocks(FirstImage()) * kWriteMs + kEndPauseMs + ArmPhasesMs(timing);
  const std::uint64_t second = kDataPortPauseMs + kNakWaitMs + Blocks(SecondImage()) * kWriteMs +
                               kEndPauseMs + kWriteMs + kResetHeaderPauseMs + kNakWaitMs +
                               kWriteMs + kClosePauseMs;
  // A command the handset works on is answered once it is written and the
  // work is done, whichever comes later.
  auto answered = [](std::uint64_t workMs) { return std::max(kWriteMs, workMs); };
  const std::uint64_t finalize =
      kRegistryReadMs + kOpenRetryPauseMs + kModemPortPauseMs + kWriteMs + kCommandPauseMs +
      answered(timing.sumDelayMs) + kCommandPauseMs + answered(timing.shipmentDelayMs) +
      kFinalizeCommandPauseMs + answered(timing.finalizeDelayMs) + kClosePauseMs;
  return first + second + kPagePauseMs + finalize;
}

// --- The table --------------------------------------------------------------

enum class Procedure {
  kVersionCheck,
  kVersionUp,  // after a version check, as the wizard does
  kSendResetHeader,
  kRebootLoader,
  kReadVersion,
  kDownload,
  kFinalize,
  kUnknownImage,  // a Download of an unidentified image, after a version check
};

struct Seen {
  ResultCode result = RESULT_OK;
  std::uint64_t elapsed = 0;
  Phases phases;
  sim::HandsetReport report;
  std::string version = "untouched";
  bool finalizeCalled = false;
};

struct Row {
  const char* name;
  std::function<void(sim::HandsetOptions&)> fault;
  Procedure procedure;
  ResultCode result;
  Phases phases;
  // What the handset received, and anything else the case must show.
  std::function<void(const Seen&, ControllerWorld&)> check = nullptr;
  bool registry = true;         // false: the driver names no port
  std::uint64_t powerUpAt = 0;  // the handset is switched on this late
  friend std::ostream& operator<<(std::ostream& os, const Row& r) { return os << r.name; }
};

Phases Concat(std::initializer_list<Phases> parts) {
  Phases all;
  for (const Phases& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}
Phases Searches(int n) {
  Phases all;
  for (int i = 0; i < n; ++i) all.insert(all.end(), {3, 2});
  return all;
}
const Phases kArmDownload = {7, 8, 10, 11, 12, 13};
const Phases kFullVersionUp = Concat({Searches(1), kArmDownload, {7, 8, 14}, Searches(1), {15}});

int Count(const std::vector<std::string>& list, const std::string& item) {
  return static_cast<int>(std::count(list.begin(), list.end(), item));
}
std::string MaskedShipment() {
  return std::string(settings::kShipmentCodeLength, '*') + "shipment kelv noclear\r\n";
}

void NoFault(sim::HandsetOptions&) {}

// The whole version-up as the handset saw it: both images whole and in
// order, its flash holding them, its sums those of the package, and the
// closing commands received.
void CheckVersionUpArrived(const Seen& s, ControllerWorld& w) {
  ASSERT_EQ(s.report.images.size(), 2u);
  const package::DownLoadImage* images[] = {&FirstImage(), &SecondImage()};
  for (int i = 0; i < 2; ++i) {
    const package::DownLoadImage& image = *images[i];
    const sim::ReceivedImage& got = s.report.images[i];
    EXPECT_TRUE(got.complete) << i;
    EXPECT_EQ(got.blocks, Blocks(image)) << i;
    EXPECT_TRUE(std::equal(got.bytes.begin(), got.bytes.end(), image.GetData(),
                           image.GetData() + image.GetLength()) &&
                got.bytes.size() == image.GetLength())
        << "image " << i << " arrived changed";
    const std::uint32_t address = image.IsLoadKind() ? 0 : image.GetAddressBase();
    const std::size_t body = image.GetLength() - package::kFirstBlockSize;
    EXPECT_TRUE(w.handset_->ReadFlash(address, body) ==
                std::vector<std::uint8_t>(image.GetData() + package::kFirstBlockSize,
                                          image.GetData() + image.GetLength()))
        << "flash of image " << i;
  }
  EXPECT_EQ(sim::FormatSum(w.handset_->sums().a), settings::kSumA);
  EXPECT_EQ(sim::FormatSum(w.handset_->sums().b), settings::kSumB);
  EXPECT_TRUE(s.report.summed);
  EXPECT_EQ(Count(s.report.commands, MaskedShipment()), 1);
  EXPECT_EQ(Count(s.report.commands, "downloadfinalize\r\n"), 1);
  EXPECT_EQ(s.report.outcome, sim::Outcome::kFinalized);
}

std::function<void(const Seen&, ControllerWorld&)> ElapsedMs(std::uint64_t expected) {
  return [expected](const Seen& s, ControllerWorld&) { EXPECT_EQ(s.elapsed, expected); };
}

const Row kRows[] = {
    // The good handset.
    {"version_check", NoFault, Procedure::kVersionCheck, RESULT_OK, Searches(3),
     [](const Seen& s, ControllerWorld& w) {
       EXPECT_EQ(s.elapsed, VersionCheckMs());
       // The loader's answer with its control bytes dropped and NULs as spaces.
       EXPECT_EQ(s.version, " \r\n" + std::string(sim::kDefaultVersionText) + "\r\n >>>");
       EXPECT_TRUE(w.handset_->inLoader());
       EXPECT_EQ(Count(s.report.commands, "reboot loader\r\n"), 1);
     }},
    {"version_up", NoFault, Procedure::kVersionUp, RESULT_OK, kFullVersionUp,
     [](const Seen& s, ControllerWorld& w) {
       EXPECT_EQ(s.elapsed, VersionUpMs());
       CheckVersionUpArrived(s, w);
       // Reports of the transfers come from inside a run, phases from outside.
       EXPECT_EQ(w.window_.progressOutsideRuns, 0);
       EXPECT_EQ(w.window_.statusInsideRuns, 0);
       EXPECT_FALSE(w.window_.progress().empty());
     }},

    // No port.
    {"no_port_reset_header", NoFault, Procedure::kSendResetHeader, RESULT_NO_LINK, Searches(3),
     ElapsedMs(3 * kFruitlessSearchMs + kDataPortPauseMs), false},
    {"no_port_reboot_loader", NoFault, Procedure::kRebootLoader, RESULT_NO_LINK, Searches(6),
     ElapsedMs(6 * kFruitlessSearchMs + kModemPortPauseMs), false},
    {"no_port_read_version", NoFault, Procedure::kReadVersion, RESULT_NO_LINK, Searches(3),
     [](const Seen& s, ControllerWorld&) {
       EXPECT_EQ(s.elapsed, 3 * kFruitlessSearchMs);  // no pause at all
       EXPECT_EQ(s.version, "untouched");
     },
     false},
    {"no_port_download", NoFault, Procedure::kDownload, RESULT_NO_LINK, Searches(3),
     ElapsedMs(3 * kFruitlessSearchMs + kDataPortPauseMs), false},
    {"no_port_finalize", NoFault, Procedure::kFinalize, RESULT_NO_LINK,
     Concat({{14}, Searches(6), {15}}), ElapsedMs(6 * kFruitlessSearchMs + kModemPortPauseMs),
     false},

    // Ports that appear late, or cannot be opened.
    {"data_port_at_third_search", NoFault, Procedure::kSendResetHeader, RESULT_OK, Searches(3),
     nullptr, true, 2 * kFruitlessSearchMs + 500},
    {"data_port_at_fourth_search", NoFault, Procedure::kSendResetHeader, RESULT_NO_LINK,
     Searches(3), ElapsedMs(3 * kFruitlessSearchMs + kDataPortPauseMs), true,
     3 * kFruitlessSearchMs + 500},
    {"modem_port_at_fourth_search", NoFault, Procedure::kRebootLoader, RESULT_OK, Searches(4),
     [](const Seen& s, ControllerWorld&) {
       EXPECT_EQ(Count(s.report.commands, "reboot loader\r\n"), 1);
     },
     true, 3 * kFruitlessSearchMs + 500},
    {"port_cannot_be_opened",
     [](sim::HandsetOptions& o) { o.faults.unopenable = sim::PortKind::kData; },
     Procedure::kSendResetHeader, RESULT_NO_LINK, Searches(1),
     [](const Seen& s, ControllerWorld& w) {
       EXPECT_EQ(s.elapsed, kRegistryReadMs + kOpenAttempts * kOpenRetryPauseMs + kDataPortPauseMs);
       // The link that never opened is kept until the next close.
       EXPECT_TRUE(w.controller().HasLink());
       const std::uint64_t before = w.Now();
       w.controller().ReleaseLink();
       EXPECT_FALSE(w.controller().HasLink());
       EXPECT_EQ(w.Now() - before, kClosePauseMs);
     }},

    // Silence in each procedure.
    {"silent_loader_reset_header",
     [](sim::HandsetOptions& o) { o.faults.silence = sim::SilencePoint::kStart; },
     Procedure::kVersionCheck, RESULT_TIMEOUT, Searches(1),
     ElapsedMs(kRegistryReadMs + kOpenRetryPauseMs + kDataPortPauseMs + kResetHeaderPauseMs +
               common::TIMER_RESPONSE_PERIOD + kClosePauseMs)},
    {"silent_after_reboot_loader",
     [](sim::HandsetOptions& o) { o.faults.silence = sim::SilencePoint::kReboot; },
     Procedure::kVersionCheck, RESULT_TIMEOUT, Searches(2)},
    {"silent_version_answer",
     [](sim::HandsetOptions& o) { o.faults.silence = sim::SilencePoint::kVersion; },
     Procedure::kVersionCheck, RESULT_TIMEOUT, Searches(3),
     [](const Seen& s, ControllerWorld&) { EXPECT_EQ(s.version, ""); }},
    {"silent_in_first_transfer",
     [](sim::HandsetOptions& o) {
       o.faults.silence = sim::SilencePoint::kBlock;
       o.faults.silenceBlock = {1, 100};
     },
     Procedure::kVersionUp, RESULT_TIMEOUT, Concat({Searches(1), {7, 8}})},
    {"silent_in_preloader",
     [](sim::HandsetOptions& o) { o.faults.silence = sim::SilencePoint::kPreloader; },
     Procedure::kVersionUp, RESULT_TIMEOUT, Concat({Searches(1), {7, 8, 10, 11}})},
    {"silent_in_ffs", [](sim::HandsetOptions& o) { o.faults.silence = sim::SilencePoint::kFfs; },
     Procedure::kVersionUp, RESULT_TIMEOUT, Concat({Searches(1), kArmDownload})},
    {"silent_at_sum", [](sim::HandsetOptions& o) { o.faults.silence = sim::SilencePoint::kSum; },
     Procedure::kVersionUp, RESULT_TIMEOUT, kFullVersionUp},
    {"silent_at_shipment",
     [](sim::HandsetOptions& o) { o.faults.silence = sim::SilencePoint::kShipment; },
     Procedure::kVersionUp, RESULT_TIMEOUT, kFullVersionUp,
     [](const Seen& s, ControllerWorld&) {
       EXPECT_EQ(Count(s.report.commands, MaskedShipment()), 2);
       EXPECT_EQ(Count(s.report.commands, "downloadfinalize\r\n"), 0);
     }},
    {"silent_at_downloadfinalize",
     [](sim::HandsetOptions& o) { o.faults.silence = sim::SilencePoint::kFinalize; },
     Procedure::kVersionUp, RESULT_TIMEOUT, kFullVersionUp},

    // The loader refuses.
    {"can",
     [](sim::HandsetOptions& o) {
       o.faults.canAt = {1, 10};
     },
     Procedure::kVersionUp, RESULT_CANCELLED, Concat({Searches(1), {7, 8}}),
     [](const Seen& s, ControllerWorld&) { EXPECT_EQ(s.report.cans, 1u); }},
    {"nak_limit",
     [](sim::HandsetOptions& o) {
       o.faults.naks = {{{1, 10}, 501}};
     },
     Procedure::kVersionUp, RESULT_TOO_MANY_NAKS, Concat({Searches(1), {7, 8}}),
     [](const Seen& s, ControllerWorld&) { EXPECT_EQ(s.report.naks, 501u); }},
    {"500_naks_are_still_taken",
     [](sim::HandsetOptions& o) {
       o.faults.naks = {{{1, 10}, 500}};
     },
     Procedure::kVersionUp, RESULT_OK, kFullVersionUp,
     [](const Seen& s, ControllerWorld& w) { CheckVersionUpArrived(s, w); }},
    {"unknown_image_kind", NoFault, Procedure::kUnknownImage, RESULT_PACKAGE_INVALID, Searches(1),
     [](const Seen& s, ControllerWorld& w) {
       EXPECT_TRUE(s.report.images.empty());           // nothing transferred
       EXPECT_EQ(Count(s.report.phases, "reset"), 2);  // the header still went out
       EXPECT_FALSE(w.controller().HasLink());         // and the link was closed
     }},

    // Finalisation.
    {"missing_sh_sum_line", [](sim::HandsetOptions& o) { o.faults.missingShSum = true; },
     Procedure::kVersionUp, RESULT_SUM_MISMATCH, kFullVersionUp,
     [](const Seen& s, ControllerWorld&) {
       EXPECT_EQ(Count(s.report.commands, MaskedShipment()), 0);
     }},
    {"wrong_sum_b", [](sim::HandsetOptions& o) { o.faults.wrongSumB = true; },
     Procedure::kVersionUp, RESULT_TIMEOUT, kFullVersionUp},
    {"wrong_sum_a", [](sim::HandsetOptions& o) { o.faults.wrongSumA = true; },
     Procedure::kVersionUp, RESULT_SUM_MISMATCH, kFullVersionUp},
    {"shipment_fails_once", [](sim::HandsetOptions& o) { o.faults.shipmentFailures = 1; },
     Procedure::kVersionUp, RESULT_OK, kFullVersionUp,
     [](const Seen& s, ControllerWorld&) {
       EXPECT_EQ(Count(s.report.commands, MaskedShipment()), 2);
       EXPECT_EQ(s.report.outcome, sim::Outcome::kFinalized);
     }},
    {"shipment_fails_twice", [](sim::HandsetOptions& o) { o.faults.shipmentFailures = 2; },
     Procedure::kVersionUp, RESULT_TIMEOUT, kFullVersionUp,
     [](const Seen& s, ControllerWorld&) {
       EXPECT_EQ(Count(s.report.commands, MaskedShipment()), 2);
       EXPECT_EQ(Count(s.report.commands, "downloadfinalize\r\n"), 0);
     }},

    // A failed second image never leads on to the finalisation, even when
    // the reset header after it goes through.
    {"hangup_in_second_transfer",
     [](sim::HandsetOptions& o) {
       o.faults.hangupAt = {2, 100};
     },
     Procedure::kVersionUp, RESULT_TIMEOUT, Concat({Searches(1), kArmDownload, {7, 8}}),
     [](const Seen& s, ControllerWorld&) {
       EXPECT_FALSE(s.finalizeCalled);
       EXPECT_EQ(s.report.outcome, sim::Outcome::kUnplugged);
     }},
    {"can_in_second_transfer",
     [](sim::HandsetOptions& o) {
       o.faults.canAt = {2, 100};
     },
     Procedure::kVersionUp, RESULT_CANCELLED, Concat({Searches(1), kArmDownload, {7, 8}}),
     [](const Seen& s, ControllerWorld&) {
       EXPECT_FALSE(s.finalizeCalled);
       EXPECT_EQ(Count(s.report.phases, "reset"), 2);  // the loader took the reset header
     }},
};

// An image the loader cannot identify: its first 56 bytes are not the
// identification text.
const package::DownLoadImage& UnknownImage() {
  static const std::unique_ptr<package::DownLoadImage> image = [] {
    std::vector<std::uint8_t> bytes(128 + 4 * 1024, 0x5A);
    std::copy_n("Not an image", 12, bytes.begin());
    auto made = std::make_unique<package::DownLoadImage>();
    made->SetData(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return made;
  }();
  return *image;
}

class ProcedureTable : public ControllerWorld, public ::testing::WithParamInterface<Row> {
 protected:
  Seen RunRow(const Row& row) {
    sim::HandsetOptions options = norvane::testing::TestHandset();
    row.fault(options);
    PlugIn(options, row.registry, row.powerUpAt);
    Seen seen;
    const bool afterCheck =
        row.procedure == Procedure::kVersionUp || row.procedure == Procedure::kUnknownImage;
    if (afterCheck) {
      std::string version;
      EXPECT_EQ(VersionCheck(&version), RESULT_OK) << "the version check before the version-up";
      window_.Clear();
    }
    const std::uint64_t start = Now();
    switch (row.procedure) {
      case Procedure::kVersionCheck:
        seen.version.clear();
        seen.result = VersionCheck(&seen.version);
        break;
      case Procedure::kVersionUp:
        seen.result = VersionUp(FirstImage(), SecondImage(), &seen.finalizeCalled);
        break;
      case Procedure::kSendResetHeader:
        seen.result = controller().SendResetHeader(page());
        break;
      case Procedure::kRebootLoader:
        seen.result = controller().RebootLoader(page());
        break;
      case Procedure::kReadVersion:
        seen.result = controller().ReadVersion(page(), seen.version);
        break;
      case Procedure::kDownload:
        seen.result = controller().Download(page(), FirstImage(), false);
        break;
      case Procedure::kFinalize:
        seen.result = controller().Finalize(page());
        break;
      case Procedure::kUnknownImage:
        seen.result = controller().Download(page(), UnknownImage(), false);
        break;
    }
    seen.elapsed = Now() - start;
    seen.phases = window_.phases();
    if (handset_) seen.report = handset_->report();
    return seen;
  }
};

TEST_P(ProcedureTable, ResultPhasesAndWhatTheHandsetReceived) {
  const Row& row = GetParam();
  const Seen seen = RunRow(row);
  EXPECT_EQ(seen.result, row.result) << std::hex << seen.result;
  EXPECT_EQ(seen.phases, row.phases);
  EXPECT_EQ(controller().current(), nullptr);
  if (row.check) row.check(seen, *this);
}

INSTANTIATE_TEST_SUITE_P(Rows, ProcedureTable, ::testing::ValuesIn(kRows),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
