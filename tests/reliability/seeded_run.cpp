#include "tests/reliability/seeded_run.h"

#include <cstdio>
#include <memory>
#include <string_view>

#include "common/failure_reason.h"
#include "link/comm_log.h"
#include "link/trace_log_switch.h"
#include "norvane/package_sums.h"
#include "package/download_file.h"
#include "platform/clock/virtual_clock.h"
#include "platform/res/resource.h"
#include "protocol/ver_up_controller.h"
#include "res/program_resources.h"
#include "sim/flash.h"
#include "sim/in_process_handset.h"
#include "tests/reliability/faulty_line.h"
#include "tests/reliability/private_modes.h"
#include "tests/reliability/process_resources.h"
#include "tests/reliability/trace_log_check.h"
#include "tests/support/process_state.h"
#include "tests/support/temp_prefix.h"
#include "tools/package_builder.h"

namespace norvane::reliability {
namespace {

using common::ResultCode;

constexpr std::uint64_t kStart = 1000000;

// Past the bound, the line goes dead: whatever the system is doing then, it
// comes to an end by its time-outs, and the run is reported as too long.
class Watchdog : public platform::TimedSource {
 public:
  Watchdog(FaultyLine& line, std::uint64_t at) : line_(line), at_(at) {}
  std::uint64_t NextDue() override { return at_; }
  void Fire(std::uint64_t) override {
    at_ = platform::kForever;
    fired = true;
    line_.Cut();
  }
  bool fired = false;

 private:
  FaultyLine& line_;
  std::uint64_t at_;
};

using Image = std::shared_ptr<const std::vector<std::uint8_t>>;

// A package as the version check hands its images on, and the resources
// that hold it.
struct Package {
  Image first;
  Image second;
  std::vector<std::uint8_t> resource;  // the scrambled package (short one only)
};

const Package& BuiltIn() {
  static const Package package = [] {
    platform::ScopedClock clock(std::make_shared<platform::VirtualClock>());
    platform::ScopedResourceModule resources(&res::ProgramResources());
    package::DownLoadFile file(nullptr, package::PACKAGE_RESOURCE_ID);
    const auto a = file.CreateFirstImage();
    const auto b = file.CreateSecondImage();
    Package out;
    out.first = std::make_shared<const std::vector<std::uint8_t>>(a->GetData(),
                                                                  a->GetData() + a->GetLength());
    out.second = std::make_shared<const std::vector<std::uint8_t>>(b->GetData(),
                                                                   b->GetData() + b->GetLength());
    return out;
  }();
  return package;
}

// The built-in images cut to their header and first blocks, packed as the
// build packs a package. Its second image is too short for a version text.
const Package& Short() {
  static const Package package = [] {
    Package out;
    const auto cut = [](const Image& image, std::uint32_t blocks) {
      const std::size_t length = 128 + std::size_t{blocks} * 1024;
      return std::make_shared<const std::vector<std::uint8_t>>(image->begin(),
                                                               image->begin() + length);
    };
    out.first = cut(BuiltIn().first, kShortImageBlocks[0]);
    out.second = cut(BuiltIn().second, kShortImageBlocks[1]);
    out.resource = tools::BuildPackage(*out.first, *out.second);
    return out;
  }();
  return package;
}

// What a handset that is to take the short package carries: the built-in
// images with the stretch that the short ones rewrite erased, so that a block
// that never arrives shows in the sums as it would on a real handset.
Image Erased(const Image& image, std::uint32_t blocks) {
  auto copy = std::make_shared<std::vector<std::uint8_t>>(*image);
  std::fill(copy->begin() + 128, copy->begin() + 128 + std::size_t{blocks} * 1024, 0xFF);
  return copy;
}

const std::vector<Image>& ShortPackageFirmware() {
  static const std::vector<Image> firmware{Erased(BuiltIn().first, kShortImageBlocks[0]),
                                           Erased(BuiltIn().second, kShortImageBlocks[1])};
  return firmware;
}

// A handset older than the short package's empty version text (0-0).
constexpr char kOlderThanNothing[] = "HV82TL Version -1 Revision 0 Release 0 $Change: 1 $";

// The codes that reach the failure page of a version check and version-up,
// each with a reason of its own.
bool FailurePageCode(ResultCode code) {
  switch (code) {
    case common::RESULT_NO_LINK:
    case common::RESULT_PACKAGE_INVALID:
    case common::RESULT_WRONG_MODEL:
    case common::RESULT_TIMEOUT:
    case common::RESULT_CANCELLED:
    case common::RESULT_TOO_MANY_NAKS:
    case common::RESULT_REMOTE_LOCK:
    case common::RESULT_SUM_MISMATCH:
      return true;
    default:
      return false;
  }
}

std::string Hex(ResultCode code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", code);
  return text;
}

void CheckSuccess(const Package& images, const sim::HandsetReport& report,
                  const sim::Sums& flashSums, std::vector<std::string>* v) {
  if (report.images.size() != 2) {
    v->push_back("success, but the handset took " + std::to_string(report.images.size()) +
                 " images, not 2");
    return;
  }
  if (report.images[0].bytes != *images.first) {
    v->push_back("success, but the first image did not arrive byte for byte");
  }
  if (report.images[1].bytes != *images.second) {
    v->push_back("success, but the second image did not arrive byte for byte");
  }
  const std::string a = sim::FormatSum(flashSums.a), b = sim::FormatSum(flashSums.b);
  if (a != settings::kSumA || b != settings::kSumB) {
    v->push_back("success, but the handset's flash sums " + a + "/" + b + " are not the package's");
  }
  if (!report.summed || report.sumA != flashSums.a || report.sumB != flashSums.b) {
    v->push_back("success, but the handset did not report its sums");
  }
}

}  // namespace

RunOutcome RunSeed(std::uint64_t seed) {
  RunOutcome out;
  out.schedule = ScheduleForSeed(seed);
  // Made before the baseline: both are kept for the process.
  const Package& package = out.schedule.fullPackage ? BuiltIn() : Short();
  ShortPackageFirmware();
  // The program's resources, with the short package in place of the
  // built-in one where the schedule says so.
  const platform::ResourceModule& program = res::ProgramResources();
  std::vector<platform::ResourceEntry> entries(program.entries, program.entries + program.count);
  for (platform::ResourceEntry& e : entries) {
    if (!out.schedule.fullPackage && e.typeName != nullptr &&
        std::string_view(e.typeName) == "BIN" && e.nameId == package::PACKAGE_RESOURCE_ID) {
      e.data = Short().resource.data();
      e.size = Short().resource.size();
    }
  }
  const platform::ResourceModule module{entries.data(), entries.size()};
  const ProcessResources before = ProcessResources::Now();
  {
    testsupport::TempPrefix prefix;
    auto clock = std::make_shared<platform::VirtualClock>(kStart);
    platform::ScopedClock installedClock(clock);
    platform::ScopedResourceModule resources(&module);
    testsupport::ResetLinkState();

    sim::HandsetOptions options = out.schedule.HandsetOptions();
    if (!out.schedule.fullPackage) {
      options.firmware = ShortPackageFirmware();
      options.versionText = kOlderThanNothing;
    }
    FaultyLine line(out.schedule, options.dataPort, options.modemPort);
    Watchdog watchdog(line, kStart + kRunBoundMs);
    clock->AddTimedSource(&watchdog);
    sim::HandsetReport report;
    sim::Sums sums{};
    {
      sim::InProcessHandset handset(options, *clock, line, prefix.root());
      out.end = RunJourney();
      out.virtualMs = clock->Now() - kStart;
      // A reset header that found no port to open leaves the unopened link
      // with the controller, to the end of the program.
      protocol::VerUpController::Instance().ReleaseLink();
      report = handset.report();
      sums = handset.sums();
      for (const std::string& e : handset.errors()) out.violations.push_back("handset: " + e);
    }
    clock->RemoveTimedSource(&watchdog);
    testsupport::ResetLinkState();  // closes the log, as the end of the process does
    out.handset = report.outcome;
    out.phases = report.phases;
    out.handsetSummary =
        std::to_string(report.images.size()) + " images, " + std::to_string(report.blocks) +
        " frames taken, " + std::to_string(report.duplicates) + " duplicates, " +
        std::to_string(report.naks) + " NAKs, " + std::to_string(report.badFrames) +
        " bad frames, " + std::to_string(report.droppedBytes) + " bytes lost; last phases:";
    for (std::size_t i = report.phases.size() > 6 ? report.phases.size() - 6 : 0;
         i < report.phases.size(); ++i) {
      out.handsetSummary += " [" + report.phases[i] + "]";
    }
    out.repeats = line.repeats();

    std::vector<std::string>& v = out.violations;
    if (watchdog.fired || out.virtualMs > kRunBoundMs) {
      v.push_back("the run took " + std::to_string(out.virtualMs / 1000) +
                  " s of virtual time, beyond its bound");
    }
    if (out.end.page == Page::kSuccess) CheckSuccess(package, report, sums, &v);
    if (out.end.page == Page::kFailure) {
      const auto reason = common::FailureReasonTexts(out.end.code).reason;
      if (!FailurePageCode(out.end.code)) {
        v.push_back("the failure page got " + Hex(out.end.code) +
                    ", a code that no reason of its own explains");
      } else if (!reason || out.end.reason != *reason) {
        v.push_back("the failure page does not give the reason of " + Hex(out.end.code));
      }
    }
    if (out.end.page == Page::kSuccess && out.end.code != common::RESULT_OK) {
      v.push_back("the success page with the result " + Hex(out.end.code));
    }
    if (out.end.page == Page::kNone) v.push_back("the wizard reached no closing page");
    for (const std::string& f : out.end.failures) v.push_back("the user's script: " + f);
    // Noise on the line may turn the handset's version answer into a newer
    // one (a digit more); nothing else may.
    bool versionNoise = false;
    for (const Fault& f : out.schedule.faults) {
      versionNoise =
          versionNoise || (f.kind == FaultKind::kLineNoise && f.port == sim::PortKind::kData &&
                           f.direction == Direction::kToHost);
    }
    if (out.end.page == Page::kNoUpdate && !versionNoise) {
      v.push_back("the handset's older version was taken for newer");
    }
    const std::uint32_t blocks[2] = {
        static_cast<std::uint32_t>(1 + (package.first->size() - 128) / 1024),
        static_cast<std::uint32_t>(1 + (package.second->size() - 128) / 1024)};
    if (out.schedule.Recoverable(blocks) && out.end.page != Page::kSuccess) {
      v.push_back("faults that a sound system rides out ended the run with " + Hex(out.end.code));
    }
    for (const std::string& s : line.Violations()) v.push_back(s);
    for (const std::string& s : CheckPrivateModes(prefix.root())) v.push_back(s);
    int modemLinks = 0;
    for (const std::string& s : CheckTraceLog(prefix.TraceLog(), &modemLinks)) v.push_back(s);
    if (!report.commands.empty() && modemLinks == 0) {
      v.push_back("the handset took commands, but the trace log shows no link with them");
    }
  }
  for (const std::string& s : ProcessResources::Leaks(before, ProcessResources::Now())) {
    out.violations.push_back(s);
  }
  return out;
}

std::string RunOutcome::Describe() const {
  const char* name = common::ResultCodeName(end.code);
  std::string text = schedule.Describe() + "\n  -> " + PageName(end.page) + ", " + Hex(end.code) +
                     (name != nullptr ? std::string(" ") + name : std::string()) + ", handset " +
                     sim::OutcomeName(handset) + ", " + std::to_string(virtualMs / 1000) +
                     " s virtual, " + std::to_string(repeats) +
                     " repeats checked\n  handset: " + handsetSummary;
  for (const std::string& v : violations) text += "\n  VIOLATION: " + v;
  return text;
}

}  // namespace norvane::reliability
