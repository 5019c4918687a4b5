// How long an exchange waits on bytes that are not what it waits for.
#pragma once

#include <cstdint>

namespace norvane::protocol {

// Every byte restarts an exchange's response timer, so a peer that keeps
// talking without ever sending what the exchange waits for (noise on the
// line, a loader that goes on asking for block 1) would hold it for ever.
// Such bytes keep an exchange alive only this long after it last got what
// it waits for (or sent what it asks with): ten response periods, where a
// working handset answers well within one.
inline constexpr std::uint32_t kAnswerWindowMs = 10 * 30000;

}  // namespace norvane::protocol
