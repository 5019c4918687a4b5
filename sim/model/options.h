// What a simulated handset is like: its version, its ports, its speed and the
// faults it shows. Every fault is off by default; a default handset is a good
// one whose firmware is one release older than the built-in package.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvane::sim {

enum class PortKind { kData, kModem };

// A block of an image transfer: the `block`-th frame of the `image`-th
// transfer since power-up (both from 1; the header block is block 1).
// block 0 names no block.
struct BlockRef {
  int image = 1;
  std::uint32_t block = 0;
  bool set() const { return block != 0; }
  bool operator==(const BlockRef&) const = default;
};

// Where the handset falls silent for good: it still takes bytes but sends
// nothing more on either port.
enum class SilencePoint {
  kNone,
  kStart,      // from power-up: not even the first NAK
  kReset,      // from the "SH"/"RST" header
  kReboot,     // from "reboot loader"
  kVersion,    // from the "VER" header
  kBlock,      // from block `silenceBlock`
  kPreloader,  // from the start of the preloader phase
  kFfs,        // from the start of the FFS phase
  kSum,        // from "sum"
  kShipment,   // from the shipment command
  kFinalize,   // from "downloadfinalize"
};

struct NakFault {
  BlockRef at;
  std::uint32_t count = 0;  // NAKs sent for that block before it is taken
  bool operator==(const NakFault&) const = default;
};

enum class RegistryKeys { kFull, kShort, kBoth };

struct Faults {
  SilencePoint silence = SilencePoint::kNone;
  BlockRef silenceBlock;
  BlockRef canAt;                      // CAN instead of ACK for this block
  std::vector<NakFault> naks;          // NAK good blocks this often
  bool garbage = false;                // noise before every answer
  std::uint32_t dataPortDelayMs = 0;   // the data port is announced this late
  std::optional<PortKind> unopenable;  // announced, but every open fails
  bool missingShSum = false;           // the "SH SUM" line is left out
  bool wrongSumA = false;              // the reported sums are off by one
  bool wrongSumB = false;
  int shipmentFailures = 0;     // the shipment command fails this often first
  BlockRef hangupAt;            // the cable is pulled when this block arrives
  std::uint32_t dropEvery = 0;  // the loader loses every n-th received byte
  RegistryKeys keys = RegistryKeys::kFull;
  // The last block of this image (1 or 2; 0: none), as the size word of the
  // image's header tells it, is refused with NAK once.
  int nakLastBlock = 0;
};

struct Timing {
  std::uint32_t blockLatencyMs;      // a good block is answered this long after it arrived
  std::uint32_t progressIntervalMs;  // between two progress bytes (preloader and FFS)
  std::uint32_t phaseDelayMs;        // end byte to first progress byte, and between phases
  std::uint32_t nakIntervalMs;       // NAK repeated while waiting for block 1
  std::uint32_t frameTimeoutMs;      // an unfinished frame is given up (NAK) after this
  std::uint32_t blockTimeoutMs;      // no next frame this long: NAK to ask for it again
  std::uint32_t rebootDelayMs;       // answer of "reboot loader" (or the reset) to unplugging
  std::uint32_t restartMs;           // ports gone to ports announced again
  // The command line is busy this long before it answers: summing the flash,
  // writing the shipment setting, finalising. Each stays well under the
  // host's 30 s response time.
  std::uint32_t sumDelayMs;
  std::uint32_t shipmentDelayMs;
  std::uint32_t finalizeDelayMs;

  // Roughly twenty minutes for a version-up of a package of some 20 MB
  // (about 20,000 blocks: 40 ms each, and some five minutes of progress).
  static Timing Realistic();
  // As quick as the host's own pauses allow, yet with the seconds of summing
  // and finalising that a host waits through.
  static Timing Fast();
};

inline constexpr char kDefaultVersionText[] =
    "HV82TL Version 2 Revision 15 Release 2 $Change: 4700 $";

struct HandsetOptions {
  std::string versionText = kDefaultVersionText;
  int dataPort = 5;   // COM5
  int modemPort = 6;  // COM6
  Timing timing = Timing::Fast();
  Faults faults;
  // The firmware already in the flash at power-up, each image as a clean
  // transfer leaves it; none: an erased flash.
  std::vector<std::shared_ptr<const std::vector<std::uint8_t>>> firmware;
};

enum class VersionRelation { kOlder, kSame, kNewer, kOtherModel };

// A handset version text that is older than, equal to or newer than the
// package's version text (by its release number), or one of another model.
// Reads "Version", "Revision" and "Release" numbers from `packageVersion`;
// missing numbers count as 0.
std::string VersionTextFor(VersionRelation relation, const std::string& packageVersion);

}  // namespace norvane::sim
