// What the loader and the command line share inside one handset: its
// options, its flash, its report, its ports and the faults that act on the
// whole handset (silence, unplugging, reboots).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/flash.h"
#include "sim/model/options.h"
#include "sim/model/report.h"

namespace norvane::sim {

// A due time that never comes.
inline constexpr std::uint64_t kNever = UINT64_MAX;

enum class SendKind {
  kAnswer,    // a reply the host waits for: the garbage fault may precede it
  kProgress,  // a progress byte: every byte counts, so nothing precedes it
};

class HandsetContext {
 public:
  virtual ~HandsetContext() = default;

  virtual const HandsetOptions& options() const = 0;
  virtual HandsetReport& mutableReport() = 0;
  virtual Flash& mutableFlash() = 0;

  // Bytes to the host. Dropped while the port is closed or the handset silent.
  virtual void Send(PortKind port, std::vector<std::uint8_t> bytes, SendKind kind) = 0;
  // The handset reaches `point`; with the silence fault set there it sends
  // nothing more from here on.
  virtual void Reach(SilencePoint point) = 0;
  virtual bool silent() const = 0;
  virtual void Phase(std::string name) = 0;

  // The loader runs (after "reboot loader"); before that the data port takes
  // only the reset header.
  virtual bool InLoader() const = 0;
  virtual void LoaderReset(std::uint64_t now) = 0;
  virtual void RebootIntoLoader(std::uint64_t now) = 0;
  virtual void Unplug(std::uint64_t now) = 0;
};

}  // namespace norvane::sim
