// The handset's command line on the modem port. It takes lines ending in
// CR LF. Until the access command with the build's access code has come, it
// ignores everything, as a locked handset does; then it answers "reboot
// loader", "sum", the shipment command and "downloadfinalize", each with its
// text and the prompt "\r\n>", and anything else with an error line and the
// prompt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "sim/model/context.h"

namespace norvane::sim {

class CommandLine {
 public:
  explicit CommandLine(HandsetContext& context);

  void Bytes(std::uint64_t now, const std::uint8_t* data, std::size_t size);
  // The handset restarts: locked again, half a line forgotten.
  void PowerOff();

  bool unlocked() const { return unlocked_; }

 private:
  void OnLine(std::uint64_t now, const std::string& line);
  void Answer(const std::string& text);

  HandsetContext& context_;
  std::string line_;
  bool overlong_ = false;
  bool unlocked_ = false;
  int shipmentFailuresLeft_;
};

// The command line as the report shows it: the access code and the shipment
// code replaced by '*'.
std::string MaskCommand(const std::string& line);

}  // namespace norvane::sim
