// The loader's answer to the "VER" header: its version text amid the NULs and
// control bytes (SOH, EOT, ACK, NAK, CAN) that a real loader mixes in, ending
// in ">>>". The host reads NUL as a space and drops the control bytes, so the
// text it gets back is the version text with some spaces doubled.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace norvane::sim {

std::vector<std::uint8_t> VersionAnswer(const std::string& versionText);

}  // namespace norvane::sim
