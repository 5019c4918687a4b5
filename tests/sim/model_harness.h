// Drives a HandsetModel as a host would, byte for byte, with a hand-moved
// clock, and collects what the handset sends on each port.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "norvane/settings.h"
#include "sim/model/handset_model.h"
#include "wire_builders.h"

namespace norvane::sim::test {

class ModelHarness {
 public:
  explicit ModelHarness(HandsetOptions options = {}) : model(std::move(options)) {
    model.PowerUp(now);
    Collect();
  }

  // Moves time by `ms`, letting the handset do what falls due.
  void Run(std::uint64_t ms) {
    const std::uint64_t end = now + ms;
    for (std::uint64_t due = model.NextDue(); due <= end; due = model.NextDue()) {
      now = std::max(now, due);
      model.Advance(now);
      Collect();
    }
    now = end;
  }

  void Open(PortKind port) {
    model.OnPortOpened(port, now);
    Collect();
  }
  void Close(PortKind port) {
    model.OnPortClosed(port, now);
    Collect();
  }
  void WriteData(const Bytes& bytes) {
    model.OnDataBytes(now, bytes.data(), bytes.size());
    Collect();
  }
  void WriteModem(const std::string& text) {
    model.OnModemBytes(now, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    Collect();
  }

  // Types `line` on the modem port and waits for the prompt as a host does,
  // for at most its 30 s response time; returns all that came meanwhile.
  std::string Command(const std::string& line);

  // Takes what the handset sent on a port since the last call.
  Bytes TakeData() { return Take(data_); }
  std::string TakeModem() {
    Bytes b = Take(modem_);
    return std::string(b.begin(), b.end());
  }

  // Brings the handset into its loader, as the version check does, and opens
  // the data port; nothing of that stays in the collected bytes.
  void EnterLoader() {
    Open(PortKind::kModem);
    WriteModem(AccessCommand());
    WriteModem("reboot loader\r\n");
    Run(model.options().timing.rebootDelayMs + model.options().timing.restartMs +
        model.options().faults.dataPortDelayMs + 1);
    ASSERT_TRUE(model.InLoader());
    ASSERT_TRUE(model.announced(PortKind::kData));
    Open(PortKind::kData);
    Open(PortKind::kModem);
    Run(0);  // the NAK that greets the opened data port
    TakeData();
    TakeModem();
  }

  static std::string AccessCommand() {
    return "AT" + std::string(settings::kAccessCode, settings::kAccessCodeLength) + "\r\n";
  }
  static std::string ShipmentCommand() {
    return std::string(settings::kShipmentCode, settings::kShipmentCodeLength) +
           "shipment kelv noclear\r\n";
  }

  // Sends an image the way the host does, block after block, each after the
  // handset's answer; returns the answers, one per frame sent (repeats after
  // NAK included), and sends the end byte at the end.
  std::vector<std::uint8_t> SendImage(const Bytes& image, bool gapSkip = true,
                                      std::uint32_t addressBase = 0, int maxFrames = 1 << 20);

  HandsetModel model;
  std::uint64_t now = 0;
  std::vector<HandsetOutput> events;  // announcements and withdrawals, in order

 private:
  void Collect() {
    for (HandsetOutput& out : model.TakeOutput()) {
      if (out.kind == HandsetOutput::Kind::kSend) {
        Bytes& sink = out.port == PortKind::kData ? data_ : modem_;
        sink.insert(sink.end(), out.bytes.begin(), out.bytes.end());
      } else {
        events.push_back(out);
      }
    }
  }
  static Bytes Take(Bytes& b) {
    Bytes out;
    out.swap(b);
    return out;
  }

  Bytes data_;
  Bytes modem_;
};

}  // namespace norvane::sim::test
