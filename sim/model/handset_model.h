// The simulated HV82TL handset: the loader on its data port, the command line
// on its modem port, its flash, and what its USB driver announces. It is
// passive and single-threaded: it takes the host's bytes and the opening and
// closing of its ports, acts in time only when told (NextDue, Advance), and
// leaves what it does for its owner to carry out (TakeOutput). It reads no
// clock, so the same model runs under the virtual clock in tests and on
// real ptys in hv82tl-sim.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sim/flash.h"
#include "sim/model/command_line.h"
#include "sim/model/context.h"
#include "sim/model/loader.h"
#include "sim/model/options.h"
#include "sim/model/report.h"

namespace norvane::sim {

struct HandsetOutput {
  enum class Kind {
    kSend,      // bytes to the host on `port`
    kAnnounce,  // the driver names `port` (as COM `number`) in the registry
    kWithdraw,  // the driver removes `port`; a host holding it open is hung up
  };
  Kind kind;
  PortKind port;
  int number = 0;
  bool openable = true;  // kAnnounce: false when every open must fail
  std::vector<std::uint8_t> bytes;
};

class HandsetModel final : private HandsetContext {
 public:
  explicit HandsetModel(HandsetOptions options);

  // Switched on in rewrite mode: the driver announces the ports.
  void PowerUp(std::uint64_t now);

  void OnPortOpened(PortKind port, std::uint64_t now);
  void OnPortClosed(PortKind port, std::uint64_t now);
  void OnDataBytes(std::uint64_t now, const std::uint8_t* data, std::size_t size);
  void OnModemBytes(std::uint64_t now, const std::uint8_t* data, std::size_t size);

  // The earliest time at which the handset acts by itself, or kNever.
  std::uint64_t NextDue() const;
  // Does everything due up to `now`, in time order.
  void Advance(std::uint64_t now);

  std::vector<HandsetOutput> TakeOutput();

  // Where the handset's bytes go at once, instead of into the output: an
  // owner that can write straight away (a pty) lets an answer leave while
  // the model still stores the block it answers, so the host's round trip
  // does not wait for the store. Announces and withdrawals stay in the
  // output; bytes only ever go to a port the host holds open, whose pty
  // exists by then.
  using SendSink = std::function<void(PortKind port, const std::vector<std::uint8_t>& bytes)>;
  void SetSendSink(SendSink sink) { sendSink_ = std::move(sink); }

  const HandsetOptions& options() const override { return options_; }
  const HandsetReport& report() const { return report_; }
  const Flash& flash() const { return flash_; }
  bool InLoader() const override { return inLoader_; }
  bool announced(PortKind port) const { return announced_[Index(port)]; }
  bool portOpen(PortKind port) const { return open_[Index(port)]; }
  bool unplugged() const { return unplugged_; }
  bool unlocked() const { return commandLine_.unlocked(); }

 private:
  static std::size_t Index(PortKind port) { return port == PortKind::kData ? 0 : 1; }
  int Number(PortKind port) const;
  void Step(std::uint64_t now);
  void Announce(PortKind port);
  void WithdrawAll();

  // HandsetContext
  HandsetReport& mutableReport() override { return report_; }
  Flash& mutableFlash() override { return flash_; }
  void Send(PortKind port, std::vector<std::uint8_t> bytes, SendKind kind) override;
  void Reach(SilencePoint point) override;
  bool silent() const override { return silent_; }
  void Phase(std::string name) override;
  void LoaderReset(std::uint64_t now) override;
  void RebootIntoLoader(std::uint64_t now) override;
  void Unplug(std::uint64_t now) override;

  HandsetOptions options_;
  HandsetReport report_;
  Flash flash_;
  Loader loader_;
  CommandLine commandLine_;
  std::vector<HandsetOutput> output_;
  SendSink sendSink_;

  std::array<bool, 2> announced_{};
  std::array<bool, 2> open_{};
  std::array<std::uint64_t, 2> announceDue_{kNever, kNever};
  std::uint64_t withdrawDue_ = kNever;
  bool inLoader_ = false;
  bool nextInLoader_ = false;  // the mode the pending restart comes up in
  std::size_t imagesAtBoot_ = 0;
  bool silent_ = false;
  bool unplugged_ = false;
};

}  // namespace norvane::sim
