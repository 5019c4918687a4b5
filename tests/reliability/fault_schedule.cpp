/*
 * Turns a seed into a schedule of faults for a simulated handset and the line to it, and reads
 * that schedule in three ways: as options for the handset, as text, and as a verdict on whether
 * its faults count as recoverable. The random choices come from one SeedSequence handed on by
 * reference, so a seed gives the same schedule each time. That rests on the order and number of
 * the draws: one added, dropped or moved changes what the later ones yield.
 */
#include "tests/reliability/fault_schedule.h"

#include <cmath>
#include <cstdio>

namespace norvane::reliability {
namespace {

// Blocks of the built-in package's two images, the header block included
// (about 3,300 and 16,200); a fault at a later block simply never happens.
constexpr std::uint32_t kFullImageBlocks[] = {3400, 16400};

struct Weighted {
  FaultKind kind;
  std::uint32_t weight;
};

// The weights add up to 100, so each one reads as a percentage of the first pick. The order counts
// as well: ScheduleForSeed walks the table from the top, and moving an entry gives existing seeds
// other faults.
constexpr Weighted kKinds[] = {
    {FaultKind::kNaks, 14},        {FaultKind::kCan, 8},
    {FaultKind::kHangup, 8},       {FaultKind::kSilenceForGood, 10},
    {FaultKind::kLatePort, 8},     {FaultKind::kUnopenablePort, 3},
    {FaultKind::kAnswerNoise, 6},  {FaultKind::kLossyLoader, 5},
    {FaultKind::kLineNoise, 14},   {FaultKind::kLineDrop, 12},
    {FaultKind::kLineSilence, 12},
};

// The last three counts sit around 500, the largest sum of NAKs at one block that Recoverable
// accepts.
constexpr std::uint32_t kNakCounts[] = {1, 2, 3, 5, 10, 50, 499, 500, 501};
constexpr std::uint32_t kLossPeriods[] = {50021, 200003, 1000003};

// kNone is left out, so a drawn silence always has a point where it begins.
constexpr sim::SilencePoint kSilencePoints[] = {
    sim::SilencePoint::kStart,    sim::SilencePoint::kReset, sim::SilencePoint::kReboot,
    sim::SilencePoint::kVersion,  sim::SilencePoint::kBlock, sim::SilencePoint::kPreloader,
    sim::SilencePoint::kFfs,      sim::SilencePoint::kSum,   sim::SilencePoint::kShipment,
    sim::SilencePoint::kFinalize,
};

const char* PointName(sim::SilencePoint p) {
  switch (p) {
    case sim::SilencePoint::kNone:
      return "none";
    case sim::SilencePoint::kStart:
      return "power-up";
    case sim::SilencePoint::kReset:
      return "reset-header";
    case sim::SilencePoint::kReboot:
      return "reboot-loader";
    case sim::SilencePoint::kVersion:
      return "version-header";
    case sim::SilencePoint::kBlock:
      return "block";
    case sim::SilencePoint::kPreloader:
      return "preloader";
    case sim::SilencePoint::kFfs:
      return "ffs";
    case sim::SilencePoint::kSum:
      return "sum";
    case sim::SilencePoint::kShipment:
      return "shipment";
    case sim::SilencePoint::kFinalize:
      return "downloadfinalize";
  }
  return "?";
}

const char* PortName(sim::PortKind port) {
  return port == sim::PortKind::kData ? "data" : "modem";
}

std::string BlockName(const sim::BlockRef& b) {
  return "image " + std::to_string(b.image) + " block " + std::to_string(b.block);
}

// The image is drawn first because it sets the upper bound for the block. LogUniform favours early
// blocks: up to 3400 there are 12 bands, and block 1 has the lowest one to itself.
sim::BlockRef PickBlock(SeedSequence& r, bool full) {
  const int image = 1 + static_cast<int>(r.Below(2));
  const std::uint32_t blocks =
      full ? kFullImageBlocks[image - 1] : kShortImageBlocks[image - 1] + 2;
  return sim::BlockRef{image, r.LogUniform(1, blocks)};
}

// Singular faults of the handset (one CAN, one hang-up, ...) are drawn once.
bool Singular(FaultKind k) {
  // The handset options hold a single value for each of the singular kinds, so a second one would
  // overwrite the first or change nothing. NAKs go into a list, and line faults do not go through
  // those options.
  return k != FaultKind::kNaks && k != FaultKind::kLineNoise && k != FaultKind::kLineDrop &&
         k != FaultKind::kLineSilence;
}

// Fills in only the fields that the kind uses and leaves the rest at their defaults. The number of
// draws differs from kind to kind, so a change to one case also alters the faults that follow it
// in the same schedule.
Fault PickFault(SeedSequence& r, FaultKind kind, bool full) {
  Fault f{kind, {}, sim::SilencePoint::kNone};
  switch (kind) {
    case FaultKind::kNaks:
      f.block = PickBlock(r, full);
      f.count = kNakCounts[r.Below(std::size(kNakCounts))];
      break;
    case FaultKind::kCan:
    case FaultKind::kHangup:
      f.block = PickBlock(r, full);
      break;
    case FaultKind::kSilenceForGood:
      f.point = kSilencePoints[r.Below(std::size(kSilencePoints))];
      if (f.point == sim::SilencePoint::kBlock) f.block = PickBlock(r, full);
      break;
    case FaultKind::kLatePort:
      f.ms = r.LogUniform(1000, 45000);
      break;
    case FaultKind::kUnopenablePort:
      f.port = r.Below(2) == 0 ? sim::PortKind::kData : sim::PortKind::kModem;
      break;
    case FaultKind::kAnswerNoise:
      break;
    case FaultKind::kLossyLoader:
      f.count = kLossPeriods[r.Below(std::size(kLossPeriods))];
      break;
    case FaultKind::kLineNoise:
    case FaultKind::kLineDrop:
    case FaultKind::kLineSilence: {
      f.port = r.Below(4) == 0 ? sim::PortKind::kModem : sim::PortKind::kData;
      // Silence goes to the host without a draw, as the || stops early. Noise and drops go to the
      // host two times in three.
      f.direction = kind == FaultKind::kLineSilence || r.Below(3) != 0 ? Direction::kToHost
                                                                       : Direction::kToHandset;
      const bool data = f.port == sim::PortKind::kData;
      // A data port carries a NAK poll or two, the version answer, an answer
      // per block, about a hundred progress bytes per loader phase.
      const std::uint32_t dataChunks = full ? (f.direction == Direction::kToHost ? 25000 : 21000)
                                            : (f.direction == Direction::kToHost ? 320 : 80);
      // On the modem port the chunk is drawn evenly from 1 to 8, whatever the package or
      // direction.
      f.chunk = data ? r.LogUniform(1, dataChunks) : 1 + r.Below(8);
      if (kind == FaultKind::kLineNoise) {
        f.count = 1 + r.Below(8);
        f.noiseSeed = r.Next();
      } else if (kind == FaultKind::kLineDrop) {
        f.count = 1 + r.Below(4);
      } else {
        // Seven in ten silences last 25,000 ms at most, the others at least 31,000 ms. None falls
        // close to 30,000 ms, the wait after which the protocol tests expect a timeout.
        f.ms = r.Below(10) < 7 ? r.LogUniform(1000, 25000) : r.LogUniform(31000, 120000);
      }
      break;
    }
  }
  return f;
}

}  // namespace

// This is the SplitMix64 generator: the state advances by a fixed step and the result is a
// scrambled copy of it. Unsigned 64-bit arithmetic wraps by definition, so the sequence does not
// depend on the platform.
std::uint64_t SeedSequence::Next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

std::uint32_t SeedSequence::LogUniform(std::uint32_t low, std::uint32_t high) {
  // Integer steps only, so that no floating-point detail changes a schedule:
  // pick a power of two between the bounds, then a number within it.
  std::uint32_t bits = 0;
  while ((std::uint64_t{1} << (bits + 1)) <= high) ++bits;
  // Each band covers the numbers from one power of two up to the next. For 1 to 10, bits is 3 and
  // the bands are 1, 2-3, 4-7 and 8-15, the last cut to 8-10 by the bounds below.
  const std::uint32_t band = Below(bits + 1);
  const std::uint64_t from = std::max<std::uint64_t>(low, std::uint64_t{1} << band);
  const std::uint64_t to = std::min<std::uint64_t>(high, (std::uint64_t{2} << band) - 1);
  // A band wholly below `low` is empty once cut, and the draw is then even over the whole range.
  // With 31000 to 120000 this happens for bands 0 to 13 of the 17, so such a range is far less
  // skewed towards its low end.
  if (from > to) return low + Below(high - low + 1);
  return static_cast<std::uint32_t>(from + Next() % (to - from + 1));
}

FaultSchedule ScheduleForSeed(std::uint64_t seed) {
  SeedSequence r(seed);
  FaultSchedule schedule;
  schedule.seed = seed;
  // Taken from the seed itself and not drawn, so every tenth seed (9, 19, 29 and so on) uses the
  // full package.
  schedule.fullPackage = seed % 10 == 9;
  schedule.realisticTiming = r.Below(4) == 0;
  const std::uint32_t draw = r.Below(20);
  // Of the 20 values, 2 give no fault, 10 give one, 5 give two and 3 give three.
  const int faults = draw < 2 ? 0 : draw < 12 ? 1 : draw < 17 ? 2 : 3;
  std::uint32_t total = 0;
  for (const Weighted& w : kKinds) total += w.weight;
  for (int i = 0; i < faults; ++i) {
    // A singular kind that is already present costs an attempt and is drawn again. After eight
    // such misses the fault is given up, so a schedule can hold fewer faults than were drawn.
    for (int attempt = 0; attempt < 8; ++attempt) {
      std::uint32_t pick = r.Below(total);
      FaultKind kind = kKinds[0].kind;
      for (const Weighted& w : kKinds) {
        // The weights are taken off one by one until the rest falls inside an entry: a pick of 25
        // becomes 11 after kNaks and 3 after kCan, which is below 8 and so selects kHangup.
        if (pick < w.weight) {
          kind = w.kind;
          break;
        }
        pick -= w.weight;
      }
      bool taken = false;
      for (const Fault& f : schedule.faults) taken = taken || (Singular(kind) && f.kind == kind);
      if (taken) continue;
      schedule.faults.push_back(PickFault(r, kind, schedule.fullPackage));
      break;
    }
  }
  return schedule;
}

std::string Fault::Describe() const {
  char text[160];
  switch (kind) {
    case FaultKind::kNaks:
      std::snprintf(text, sizeof text, "%u NAKs at %s", count, BlockName(block).c_str());
      break;
    case FaultKind::kCan:
      std::snprintf(text, sizeof text, "CAN at %s", BlockName(block).c_str());
      break;
    case FaultKind::kHangup:
      std::snprintf(text, sizeof text, "hang-up at %s", BlockName(block).c_str());
      break;
    case FaultKind::kSilenceForGood:
      // The joined block name is a temporary that lives until the end of this statement, so its
      // c_str() has to be used within the call.
      std::snprintf(text, sizeof text, "silent for good from %s%s", PointName(point),
                    point == sim::SilencePoint::kBlock ? (" " + BlockName(block)).c_str() : "");
      break;
    case FaultKind::kLatePort:
      std::snprintf(text, sizeof text, "data port announced %u ms late", ms);
      break;
    case FaultKind::kUnopenablePort:
      std::snprintf(text, sizeof text, "%s port cannot be opened", PortName(port));
      break;
    case FaultKind::kAnswerNoise:
      std::snprintf(text, sizeof text, "noise before every answer");
      break;
    case FaultKind::kLossyLoader:
      std::snprintf(text, sizeof text, "loader loses every %u-th byte", count);
      break;
    case FaultKind::kLineNoise:
    case FaultKind::kLineDrop:
      std::snprintf(text, sizeof text, "%u bytes %s chunk %u %s on the %s port", count,
                    kind == FaultKind::kLineNoise ? "of noise join" : "lost from", chunk,
                    direction == Direction::kToHost ? "to the host" : "to the handset",
                    PortName(port));
      break;
    case FaultKind::kLineSilence:
      std::snprintf(text, sizeof text, "%u ms of silence from chunk %u on the %s port", ms, chunk,
                    PortName(port));
      break;
  }
  return text;
}

std::string FaultSchedule::Describe() const {
  std::string text = "seed " + std::to_string(seed) + " (" +
                     (fullPackage ? "built-in package" : "short package") + ", " +
                     (realisticTiming ? "realistic" : "fast") + " handset): ";
  if (faults.empty()) return text + "no fault";
  for (std::size_t i = 0; i < faults.size(); ++i) {
    if (i > 0) text += "; ";
    text += faults[i].Describe();
  }
  return text;
}

// One fault outside the accepted kinds and limits makes the whole schedule unrecoverable, and an
// empty schedule is recoverable. False does not promise a failed run: a CAN at a block past the
// end of the image never happens, yet it gives false.
bool FaultSchedule::Recoverable(const std::uint32_t (&blocks)[2]) const {
  for (const Fault& f : faults) {
    const bool last = f.block.block == blocks[f.block.image - 1];
    // NAK faults at one block add up.
    std::uint32_t naks = 0;
    for (const Fault& g : faults) {
      if (g.kind == FaultKind::kNaks && g.block == f.block) naks += g.count;
    }
    // With 499 and 1 NAKs at the same block the sum is 500 and passes, while 499 and 2 fail for
    // both faults. NAKs at the last block of an image are refused whatever their number.
    const bool ok = (f.kind == FaultKind::kNaks && naks <= 500 && !last) ||
                    f.kind == FaultKind::kAnswerNoise ||
                    (f.kind == FaultKind::kLatePort && f.ms <= 20000);
    if (!ok) return false;
  }
  return true;
}

sim::HandsetOptions FaultSchedule::HandsetOptions() const {
  sim::HandsetOptions options;
  options.timing = realisticTiming ? sim::Timing::Realistic() : sim::Timing::Fast();
  sim::Faults& handsetFaults = options.faults;
  for (const Fault& f : faults) {
    switch (f.kind) {
      case FaultKind::kNaks:
        // Faults at the same block stay separate entries here; only Recoverable adds them up.
        handsetFaults.naks.push_back(sim::NakFault{f.block, f.count});
        break;
      case FaultKind::kCan:
        handsetFaults.canAt = f.block;
        break;
      case FaultKind::kHangup:
        handsetFaults.hangupAt = f.block;
        break;
      case FaultKind::kSilenceForGood:
        handsetFaults.silence = f.point;
        // Copied for every silence, though PickFault draws a block only when the point is kBlock.
        handsetFaults.silenceBlock = f.block;
        break;
      case FaultKind::kLatePort:
        handsetFaults.dataPortDelayMs = f.ms;
        break;
      case FaultKind::kUnopenablePort:
        handsetFaults.unopenable = f.port;
        break;
      case FaultKind::kAnswerNoise:
        handsetFaults.garbage = true;
        break;
      case FaultKind::kLossyLoader:
        handsetFaults.dropEvery = f.count;
        break;
      case FaultKind::kLineNoise:
      case FaultKind::kLineDrop:
      case FaultKind::kLineSilence:
        break;  // the line's, not the handset's
    }
  }
  return options;
}

}  // namespace norvane::reliability
