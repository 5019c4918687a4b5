// What the preloader and FFS phases share about their progress bytes.
#pragma once

#include <cstdint>

namespace norvane::protocol {

// A phase whose progress has not risen for this long has failed, whatever
// bytes still come: a loader that went back to asking for block 1 sends NAK
// (which reads as progress 21) for ever, and every byte restarts the response
// timer. Ten response periods; a working handset rises well within one.
inline constexpr std::uint32_t kProgressStallMs = 10 * 60000;

}  // namespace norvane::protocol
