/*
 * Gathers the modem's bytes into lines and answers them. Feed cuts out each line and OnLine either
 * answers it at once or passes it to Begin, which finishes undelayed work on the spot and
 * otherwise sets a due time. Advance then calls Finish and feeds in the bytes that Hold kept
 * meanwhile. Lines go through MaskCommand before they are recorded in the report, including those
 * that a locked handset ignores.
 */
#include "sim/model/command_line.h"

#include <algorithm>
#include <string_view>

#include "norvane/settings.h"

namespace norvane::sim {

namespace {

constexpr std::size_t kMaxLine = 256;
constexpr std::size_t kMaxHeld = 4 * kMaxLine;
constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kShipmentWords = "shipment kelv noclear\r\n";
constexpr std::string_view kSumRange = "SUM: 0x00000000 : 0x00300000 = 0x";

std::string AccessCommand() {
  return "AT" + std::string(settings::kAccessCode, settings::kAccessCodeLength) + "\r\n";
}

std::string ShipmentCommand() {
  return std::string(settings::kShipmentCode, settings::kShipmentCodeLength) +
         std::string(kShipmentWords);
}

bool EndsWith(const std::string& text, std::string_view tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

std::string MaskCommand(const std::string& line) {
  std::string masked = line;
  const std::size_t body = EndsWith(line, kCrLf) ? line.size() - kCrLf.size() : line.size();
  // Masks any access line, right code or wrong, and leaves the line end readable: "ATxyz" becomes
  // "AT***".
  if (line.compare(0, 2, "AT") == 0) {
    for (std::size_t i = 2; i < body; ++i) masked[i] = '*';
  } else if (EndsWith(line, kShipmentWords)) {
    for (std::size_t i = 0; i < line.size() - kShipmentWords.size(); ++i) masked[i] = '*';
  }
  // A code anywhere else in the line (after noise, say) is masked too.
  for (const std::string_view code :
       {std::string_view(settings::kAccessCode, settings::kAccessCodeLength),
        std::string_view(settings::kShipmentCode, settings::kShipmentCodeLength)}) {
    // Searches the unmasked line and moves on by one character, so that overlapping occurrences
    // are found as well.
    for (std::size_t at = line.find(code); at != std::string::npos; at = line.find(code, at + 1)) {
      for (std::size_t i = at; i < at + code.size(); ++i) masked[i] = '*';
    }
  }
  return masked;
}

CommandLine::CommandLine(HandsetContext& context)
    : context_(context), shipmentFailuresLeft_(context.options().faults.shipmentFailures) {}

// shipmentFailuresLeft_ is left alone, so the configured failures count across restarts: of two,
// one used before a restart leaves one after it.
void CommandLine::PowerOff() {
  line_.clear();
  overlong_ = false;
  unlocked_ = false;
  work_ = Work::kNone;
  busyUntil_ = kNever;
  held_.clear();
}

void CommandLine::Bytes(std::uint64_t now, const std::uint8_t* data, std::size_t size) {
  if (busy()) {
    Hold(data, size);
    return;
  }
  Feed(now, data, size);
}

void CommandLine::Hold(const std::uint8_t* data, std::size_t size) {
  // The line's input buffer: what does not fit is lost.
  const std::size_t room = kMaxHeld > held_.size() ? kMaxHeld - held_.size() : 0;
  // Keeps the earliest bytes: with 1000 held, only 24 of the next 100 fit into the 1024.
  held_.insert(held_.end(), data, data + std::min(size, room));
}

void CommandLine::Feed(std::uint64_t now, const std::uint8_t* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    // Asked again for each byte, because a line in this very chunk may have begun work: in "sum"
    // followed by "reboot loader", the second line waits until a delayed sum is answered.
    if (busy()) {
      Hold(data + i, size - i);
      return;
    }
    // The limit counts CR LF too. Further bytes are dropped, but the line feed is looked for in
    // the input itself, so an overlong line still ends.
    if (line_.size() < kMaxLine) {
      line_.push_back(static_cast<char>(data[i]));
    } else {
      overlong_ = true;
    }
    if (data[i] != '\n') continue;
    std::string line;
    line.swap(line_);
    if (overlong_) {
      overlong_ = false;
      // Only the first 256 characters were kept; the dots mark the cut.
      context_.mutableReport().commands.push_back(MaskCommand(line) + "...");
      if (unlocked_) Answer("\r\nERROR: line too long\r\n>");
      continue;
    }
    OnLine(now, line);
  }
}

void CommandLine::Advance(std::uint64_t now) {
  if (busyUntil_ > now) return;
  const Work work = work_;
  // Cleared before Finish and Feed, since Feed would see a busy line and hold all the waiting
  // bytes again.
  work_ = Work::kNone;
  busyUntil_ = kNever;
  if (context_.silent()) {
    // Hung while at work: no answer, and the work never got done.
    held_.clear();
    return;
  }
  Finish(work);
  std::vector<std::uint8_t> held;
  // Swapped out because Feed may call Hold, which appends to held_ and must not do so while
  // reading from it. A held command that starts new work puts the rest back.
  held.swap(held_);
  Feed(now, held.data(), held.size());
}

void CommandLine::OnLine(std::uint64_t now, const std::string& line) {
  context_.mutableReport().commands.push_back(MaskCommand(line));
  // Commands are compared with their CR LF, so a line ended by a bare line feed matches none of
  // them.
  if (line == AccessCommand()) {
    if (!unlocked_) context_.Phase("access granted");
    unlocked_ = true;
    return;
  }
  if (!unlocked_) return;                     // locked: a wrong code or any command goes unanswered
  if (line.compare(0, 2, "AT") == 0) return;  // another access command: no answer either
  const SilencePoint point = line == "reboot loader\r\n"      ? SilencePoint::kReboot
                             : line == "sum\r\n"              ? SilencePoint::kSum
                             : line == ShipmentCommand()      ? SilencePoint::kShipment
                             : line == "downloadfinalize\r\n" ? SilencePoint::kFinalize
                                                              : SilencePoint::kNone;
  // Reached before any work starts, so a handset set to fall silent at this command neither
  // answers nor acts on it.
  if (point != SilencePoint::kNone) context_.Reach(point);
  if (context_.silent()) return;  // hung: nothing more happens
  const Timing& timing = context_.options().timing;
  if (line == "reboot loader\r\n") {
    // Answered before the restart, while the port is still there to carry the text.
    Answer("\r\nrebooting into the loader\r\n>");
    context_.RebootIntoLoader(now);
    return;
  }
  if (line == "sum\r\n") {
    Begin(now, Work::kSum, timing.sumDelayMs);
    return;
  }
  if (line == ShipmentCommand()) {
    Begin(now, Work::kShipment, timing.shipmentDelayMs);
    return;
  }
  if (line == "downloadfinalize\r\n") {
    Begin(now, Work::kFinalize, timing.finalizeDelayMs);
    return;
  }
  if (line == "\r\n") {
    Answer("\r\n>");
    return;
  }
  Answer("\r\nERROR: unknown command\r\n>");
}

void CommandLine::Begin(std::uint64_t now, Work work, std::uint32_t delayMs) {
  // Finishes inside the call and never becomes busy, so the next line of the same chunk is read
  // straight away.
  if (delayMs == 0) {
    Finish(work);
    return;
  }
  work_ = work;
  // With now at 1000 and a delay of 250, the answer is due at 1250.
  busyUntil_ = now + delayMs;
}

void CommandLine::Finish(Work work) {
  HandsetReport& report = context_.mutableReport();
  switch (work) {
    case Work::kNone:
      return;
    case Work::kSum: {
      // The flash is summed as it is when the work is done.
      const Faults& faults = context_.options().faults;
      Sums sums = ComputeSums(context_.mutableFlash());
      // A wrong sum is off by one, and the report records it as the host is told it, not as the
      // flash gives it.
      if (faults.wrongSumA) ++sums.a;
      if (faults.wrongSumB) ++sums.b;
      report.summed = true;
      report.sumA = sums.a;
      report.sumB = sums.b;
      context_.Phase("sum");
      std::string text = "\r\n";
      // Leaves out only the line of the answer; the report still carries both sums.
      if (!faults.missingShSum) text += "SH SUM = 0x" + FormatSum(sums.a) + "\r\n";
      text += std::string(kSumRange) + FormatSum(sums.b) + "\r\n>";
      Answer(text);
      return;
    }
    case Work::kShipment:
      // Each failed attempt uses up one: with two configured, the third shipment command succeeds.
      if (shipmentFailuresLeft_ > 0) {
        --shipmentFailuresLeft_;
        context_.Phase("shipment failed");
        Answer("\r\nshipment: flash write error\r\n>");
        return;
      }
      context_.Phase("shipment");
      Answer("\r\nshipment kelv noclear\r\nwritten\r\n>");
      return;
    case Work::kFinalize:
      context_.Phase("finalized");
      // Set when the work is done and not when the command arrives, so a handset that hangs or
      // restarts during the delay does not count as finalized.
      report.outcome = Outcome::kFinalized;
      Answer("\r\ndownload finalized\r\n>");
      return;
  }
}

void CommandLine::Answer(const std::string& text) {
  context_.Send(PortKind::kModem, std::vector<std::uint8_t>(text.begin(), text.end()),
                SendKind::kAnswer);
}

}  // namespace norvane::sim
