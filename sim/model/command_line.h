// The handset's command line on the modem port. It takes lines ending in
// CR LF. Until the access command with the build's access code has come, it
// ignores everything, as a locked handset does; then it answers "reboot
// loader", "sum", the shipment command and "downloadfinalize", each with its
// text and the prompt "\r\n>", and anything else with an error line and the
// prompt. Summing, the shipment and finalising take their time: the answer
// comes when the work is done (NextDue, Advance), and what the host types
// meanwhile waits until then.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/model/context.h"

namespace norvane::sim {

class CommandLine {
 public:
  explicit CommandLine(HandsetContext& context);

  void Bytes(std::uint64_t now, const std::uint8_t* data, std::size_t size);
  // When the command being worked on is answered, or kNever.
  std::uint64_t NextDue() const { return busyUntil_; }
  void Advance(std::uint64_t now);
  // The handset restarts: locked again, half a line, the work under way and
  // what waited behind it forgotten.
  void PowerOff();

  bool unlocked() const { return unlocked_; }
  bool busy() const { return work_ != Work::kNone; }

 private:
  enum class Work { kNone, kSum, kShipment, kFinalize };

  void Feed(std::uint64_t now, const std::uint8_t* data, std::size_t size);
  void Hold(const std::uint8_t* data, std::size_t size);
  void OnLine(std::uint64_t now, const std::string& line);
  void Begin(std::uint64_t now, Work work, std::uint32_t delayMs);
  void Finish(Work work);
  void Answer(const std::string& text);

  HandsetContext& context_;
  std::string line_;
  bool overlong_ = false;
  bool unlocked_ = false;
  int shipmentFailuresLeft_;
  Work work_ = Work::kNone;
  std::uint64_t busyUntil_ = kNever;
  std::vector<std::uint8_t> held_;  // typed while busy, read once the answer is out
};

// The command line as the report shows it: the access code and the shipment
// code replaced by '*'.
std::string MaskCommand(const std::string& line);

}  // namespace norvane::sim
