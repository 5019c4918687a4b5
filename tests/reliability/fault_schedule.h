// A schedule of faults for one run of the version check and version-up,
// picked by a seed: the same seed gives the same schedule everywhere (the
// generator and every choice made from it are our own, not the standard
// library's distributions, whose results differ between libraries).
//
// Faults of the simulated handset's own list (NAKs, CAN, a hang-up at a block,
// silence for good from a point, a late data port, a port that cannot be
// opened, noise before every answer, a lossy receive buffer) go into its
// options; faults of the line (noise bytes, dropped bytes, silence for some
// seconds) act at the n-th chunk one side sends on one port.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/model/options.h"

namespace norvane::reliability {

enum class FaultKind {
  kNaks,            // the loader refuses a good block `count` times
  kCan,             // the loader cancels at a block
  kHangup,          // the cable is pulled when a block arrives
  kSilenceForGood,  // the handset stops answering from a point on
  kLatePort,        // the data port is announced `ms` late
  kUnopenablePort,  // a port is announced but cannot be opened
  kAnswerNoise,     // the handset's noise before every answer
  kLossyLoader,     // the loader loses every `count`-th byte it receives
  kLineNoise,       // `count` noise bytes join a chunk on the line
  kLineDrop,        // `count` bytes of a chunk are lost on the line
  kLineSilence,     // the line carries nothing from the handset for `ms`
};

enum class Direction { kToHost, kToHandset };

struct Fault {
  FaultKind kind;
  sim::BlockRef block;  // kNaks, kCan, kHangup, kSilenceForGood at a block
  sim::SilencePoint point = sim::SilencePoint::kNone;  // kSilenceForGood
  std::uint32_t count = 0;                             // kNaks, kLossyLoader, kLineNoise, kLineDrop
  std::uint32_t ms = 0;                                // kLatePort, kLineSilence
  sim::PortKind port = sim::PortKind::kData;           // line faults, kUnopenablePort
  Direction direction = Direction::kToHost;            // kLineNoise, kLineDrop
  std::uint32_t chunk = 0;      // line faults: the chunk (from 1) on that port and direction
  std::uint64_t noiseSeed = 0;  // kLineNoise: which bytes

  std::string Describe() const;
};

// Most runs transfer a short package: the built-in package's two images cut
// to their first blocks, to a handset whose flash already holds the whole
// images, so that its sums still come out as the package's. Every tenth run
// transfers the built-in package itself.
inline constexpr std::uint32_t kShortImageBlocks[] = {24, 40};  // data blocks of each image

struct FaultSchedule {
  std::uint64_t seed = 0;
  bool fullPackage = false;      // the built-in package, not the short one
  bool realisticTiming = false;  // the handset's realistic timing, not the fast one
  std::vector<Fault> faults;

  std::string Describe() const;
  // Only faults that a sound system rides out: up to 500 NAKs for a block
  // other than an image's last (whose answer the sender does not wait for),
  // the handset's own noise, a data port announced within the search's time.
  // `blocks`: the frames of each image, its header block included.
  bool Recoverable(const std::uint32_t (&blocks)[2]) const;
  // The handset's options, faults included; the caller adds its firmware.
  sim::HandsetOptions HandsetOptions() const;
};

FaultSchedule ScheduleForSeed(std::uint64_t seed);

// splitmix64: a small generator whose sequence is fixed by its definition.
class SeedSequence {
 public:
  explicit SeedSequence(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next();
  // A number in [0, n); n > 0.
  std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>(Next() % n); }
  // A number in [low, high], spread evenly over its orders of magnitude.
  std::uint32_t LogUniform(std::uint32_t low, std::uint32_t high);

 private:
  std::uint64_t state_;
};

}  // namespace norvane::reliability
