// What the handset saw of a session, for tests and for hv82tl-sim's report.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace norvane::sim {

struct ReceivedImage {
  std::string tag;            // the header's four tag bytes
  std::uint32_t address = 0;  // where its first data block went
  // Every payload byte as it arrived, in order: the 128-byte header, then each
  // taken data block. Bytes the gap skip left out are not here.
  std::vector<std::uint8_t> bytes;
  std::uint32_t blocks = 0;  // frames taken, the header block included
  bool complete = false;     // ended by the end byte
};

enum class Outcome {
  kNoVersionUp,         // no image arrived
  kTransferIncomplete,  // an image transfer began and did not end
  kImagesReceived,      // images taken, the command line did not finalise
  kFinalized,           // "downloadfinalize" was answered
  kCancelled,           // the loader cancelled a transfer (a CAN fault)
  kUnplugged,           // the cable was pulled (a hang-up fault)
};
const char* OutcomeName(Outcome outcome);

struct HandsetReport {
  Outcome outcome = Outcome::kNoVersionUp;
  std::vector<ReceivedImage> images;
  std::uint32_t blocks = 0;      // good frames taken, all images and command headers
  std::uint32_t duplicates = 0;  // repeats of the block just taken (ACKed, dropped)
  std::uint32_t naks = 0;        // NAKs sent for frames, polls for block 1 not counted
  std::uint32_t nakPolls = 0;    // NAKs sent while waiting for block 1
  std::uint32_t cans = 0;
  std::uint32_t badFrames = 0;        // frames refused for their start byte, number or sum
  std::uint32_t droppedBytes = 0;     // lost by a dropping receive buffer
  std::vector<std::string> commands;  // command lines, codes masked with '*'
  std::vector<std::string> phases;    // what the handset went through, in order
  std::uint32_t sumA = 0;             // last sums reported by "sum"
  std::uint32_t sumB = 0;
  bool summed = false;
};

}  // namespace norvane::sim
