#include "sim/program/cli_options.h"

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <map>

namespace norvane::sim {

namespace {

// A command answer later than the host's 30 s response time would only ever
// be a silent handset, which --silent-from already gives.
constexpr std::uint64_t kMaxCommandDelayMs = 29000;

std::optional<std::uint64_t> ParseNumber(const std::string& text, std::uint64_t max) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  errno = 0;
  const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
  if (errno != 0 || value > max) return std::nullopt;
  return value;
}

struct Fault {
  bool takesValue;
  const char* valueName;
  const char* help;
  // Applies the fault; false when the value is malformed.
  std::function<bool(Faults&, const std::string&)> apply;
};

bool SetBlock(BlockRef& target, const std::string& value) {
  auto block = ParseBlockRef(value);
  if (!block) return false;
  target = *block;
  return true;
}

const std::map<std::string, Fault>& FaultTable() {
  static const std::map<std::string, Fault> table = {
      {"silent-from",
       {true, "POINT",
        "sends nothing more from POINT on: start, reset, reboot, version, preloader, ffs, sum, "
        "shipment, finalize, or block:[I.]K",
        [](Faults& f, const std::string& v) {
          static const std::map<std::string, SilencePoint> points = {
              {"start", SilencePoint::kStart},
              {"reset", SilencePoint::kReset},
              {"reboot", SilencePoint::kReboot},
              {"version", SilencePoint::kVersion},
              {"preloader", SilencePoint::kPreloader},
              {"ffs", SilencePoint::kFfs},
              {"sum", SilencePoint::kSum},
              {"shipment", SilencePoint::kShipment},
              {"finalize", SilencePoint::kFinalize}};
          if (v.rfind("block:", 0) == 0) {
            f.silence = SilencePoint::kBlock;
            return SetBlock(f.silenceBlock, v.substr(6));
          }
          auto it = points.find(v);
          if (it == points.end()) return false;
          f.silence = it->second;
          return true;
        }}},
      {"can-at",
       {true, "[I.]K", "answers block K (of image I) with CAN",
        [](Faults& f, const std::string& v) { return SetBlock(f.canAt, v); }}},
      {"naks",
       {true, "[I.]K:N", "NAKs block K (of image I) N times before taking it; may be repeated",
        [](Faults& f, const std::string& v) {
          const auto colon = v.rfind(':');
          if (colon == std::string::npos) return false;
          auto block = ParseBlockRef(v.substr(0, colon));
          auto count = ParseNumber(v.substr(colon + 1), 1000000);
          if (!block || !count) return false;
          f.naks.push_back(NakFault{*block, static_cast<std::uint32_t>(*count)});
          return true;
        }}},
      {"garbage",
       {false, "", "sends noise bytes before every answer",
        [](Faults& f, const std::string&) { return f.garbage = true; }}},
      {"data-port-delay",
       {true, "SECONDS", "announces the data port only SECONDS after the modem port",
        [](Faults& f, const std::string& v) {
          auto s = ParseNumber(v, 3600);
          if (s) f.dataPortDelayMs = static_cast<std::uint32_t>(*s * 1000);
          return s.has_value();
        }}},
      {"unopenable",
       {true, "data|modem", "announces the port but lets no open succeed",
        [](Faults& f, const std::string& v) {
          if (v != "data" && v != "modem") return false;
          f.unopenable = v == "data" ? PortKind::kData : PortKind::kModem;
          return true;
        }}},
      {"no-sh-sum",
       {false, "", "leaves the \"SH SUM\" line out of the sum answer",
        [](Faults& f, const std::string&) { return f.missingShSum = true; }}},
      {"wrong-sum",
       {true, "a|b", "reports sum A or sum B off by one",
        [](Faults& f, const std::string& v) {
          if (v != "a" && v != "b") return false;
          (v == "a" ? f.wrongSumA : f.wrongSumB) = true;
          return true;
        }}},
      {"shipment-failures",
       {true, "N", "lets the shipment command fail N times (1 or 2) before it succeeds",
        [](Faults& f, const std::string& v) {
          auto n = ParseNumber(v, 100);
          if (n) f.shipmentFailures = static_cast<int>(*n);
          return n.has_value();
        }}},
      {"hangup-at",
       {true, "[I.]K", "pulls the cable when block K (of image I) arrives",
        [](Faults& f, const std::string& v) { return SetBlock(f.hangupAt, v); }}},
      {"drop-bytes",
       {true, "N", "the loader's receive buffer loses every N-th byte",
        [](Faults& f, const std::string& v) {
          auto n = ParseNumber(v, UINT32_MAX);
          if (!n || *n == 0) return false;
          f.dropEvery = static_cast<std::uint32_t>(*n);
          return true;
        }}},
      {"registry-keys",
       {true, "full|short|both", "the registry keys the driver writes the ports under",
        [](Faults& f, const std::string& v) {
          if (v == "full") {
            f.keys = RegistryKeys::kFull;
          } else if (v == "short") {
            f.keys = RegistryKeys::kShort;
          } else if (v == "both") {
            f.keys = RegistryKeys::kBoth;
          } else {
            return false;
          }
          return true;
        }}},
  };
  return table;
}

std::string FaultNames() {
  std::string names;
  for (const auto& [name, fault] : FaultTable()) names += (names.empty() ? "" : ", ") + name;
  return names;
}

}  // namespace

std::optional<BlockRef> ParseBlockRef(const std::string& text) {
  BlockRef block;
  std::string k = text;
  if (const auto dot = text.find('.'); dot != std::string::npos) {
    auto image = ParseNumber(text.substr(0, dot), 2);
    if (!image || *image == 0) return std::nullopt;
    block.image = static_cast<int>(*image);
    k = text.substr(dot + 1);
  }
  auto number = ParseNumber(k, UINT32_MAX);
  if (!number || *number == 0) return std::nullopt;
  block.block = static_cast<std::uint32_t>(*number);
  return block;
}

std::string UsageText() {
  std::string text =
      "Usage: hv82tl-sim [OPTION]...\n"
      "The simulated HV82TL handset: its loader and its command line on one pty per\n"
      "port, announced in the machine prefix ($NORVANE_PREFIX, else ~/.norvane) as the\n"
      "handset's USB driver announces them. Serves until the version-up has finished\n"
      "or until SIGINT/SIGTERM; the real clock runs NORVANE_TIME_SCALE times faster\n"
      "when set.\n"
      "\n"
      "  --package FILE          the scrambled package to compare what arrives with\n"
      "                          (default: the package the build embeds, if any)\n"
      "  --report FILE           write a JSON report at exit\n"
      "  --ready-file FILE       write FILE once the handset is up and its ports are\n"
      "                          registered (a late data port comes later)\n"
      "  --exit-after-finalize   end when the version-up has been finalised (default)\n"
      "  --no-exit-after-finalize\n"
      "  --version older|same|newer\n"
      "                          the handset's version against the package's\n"
      "                          (default older)\n"
      "  --other-model           a version text of another model\n"
      "  --version-text TEXT     the handset's version text, as it is\n"
      "  --timing realistic|fast\n"
      "                          about twenty minutes for a version-up, or quick\n"
      "                          (default realistic)\n"
      "  --block-latency MS      time to answer each good block\n"
      "  --progress-interval MS  time between two progress bytes\n"
      "  --sum-delay MS          time to sum the flash before answering \"sum\"\n"
      "  --shipment-delay MS     time to answer the shipment command\n"
      "  --finalize-delay MS     time to answer \"downloadfinalize\"\n"
      "                          (each delay below the host's 30 s response time)\n"
      "  --data-port N           the data port's number (default 5: COM5)\n"
      "  --modem-port N          the modem port's number (default 6: COM6)\n"
      "  --help                  this text\n"
      "\n"
      "Faults (each also as --fault NAME[=VALUE]):\n";
  constexpr std::size_t kIndent = 26, kWidth = 80;
  for (const auto& [name, fault] : FaultTable()) {
    std::string line = "  --" + name + (fault.takesValue ? std::string(" ") + fault.valueName : "");
    if (line.size() + 2 > kIndent) {
      text += line + "\n";
      line.clear();
    }
    line.resize(kIndent, ' ');
    // Words of the help, wrapped at the text's width.
    std::size_t at = 0;
    const std::string help = fault.help;
    while (at < help.size()) {
      std::size_t end = help.find(' ', at);
      if (end == std::string::npos) end = help.size();
      const std::string word = help.substr(at, end - at);
      if (line.size() > kIndent && line.size() + 1 + word.size() > kWidth) {
        text += line + "\n";
        line = std::string(kIndent, ' ');
      }
      line += (line.size() > kIndent ? " " : "") + word;
      at = end + 1;
    }
    text += line + "\n";
  }
  text +=
      "\n"
      "Blocks are counted within an image from 1, the header block being block 1.\n";
  return text;
}

std::optional<ProgramOptions> ParseProgramOptions(const std::vector<std::string>& args,
                                                  std::string* error) {
  ProgramOptions options;
  options.handset.timing = Timing::Realistic();
  std::optional<std::uint32_t> blockLatency;
  std::optional<std::uint32_t> progressInterval;
  std::optional<std::uint32_t> sumDelay, shipmentDelay, finalizeDelay;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::optional<std::string> inlineValue;
    if (arg.rfind("--", 0) == 0) {
      if (const auto eq = arg.find('='); eq != std::string::npos) {
        inlineValue = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
      }
    }
    auto value = [&](std::string* out) {
      if (inlineValue) {
        *out = *inlineValue;
        return true;
      }
      if (i + 1 >= args.size()) {
        *error = arg + " needs a value";
        return false;
      }
      *out = args[++i];
      return true;
    };
    auto number = [&](std::uint64_t max, std::uint64_t* out) {
      std::string text;
      if (!value(&text)) return false;
      auto n = ParseNumber(text, max);
      if (!n) {
        *error = arg + ": '" + text + "' is not a number up to " + std::to_string(max);
        return false;
      }
      *out = *n;
      return true;
    };
    auto applyFault = [&](const std::string& name, std::optional<std::string> faultValue) {
      auto it = FaultTable().find(name);
      if (it == FaultTable().end()) {
        *error = "unknown fault name '" + name + "' (known: " + FaultNames() + ")";
        return false;
      }
      const Fault& fault = it->second;
      std::string v;
      if (fault.takesValue) {
        if (!faultValue) {
          *error = "fault " + name + " needs a value: " + fault.valueName;
          return false;
        }
        v = *faultValue;
      } else if (faultValue) {
        *error = "fault " + name + " takes no value";
        return false;
      }
      if (!fault.apply(options.handset.faults, v)) {
        *error =
            "fault " + name + ": malformed value '" + v + "' (expected " + fault.valueName + ")";
        return false;
      }
      return true;
    };

    std::string text;
    std::uint64_t n = 0;
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--package") {
      if (!value(&options.package)) return std::nullopt;
    } else if (arg == "--report") {
      if (!value(&options.report)) return std::nullopt;
    } else if (arg == "--ready-file") {
      if (!value(&options.readyFile)) return std::nullopt;
    } else if (arg == "--exit-after-finalize") {
      options.exitAfterFinalize = true;
    } else if (arg == "--no-exit-after-finalize") {
      options.exitAfterFinalize = false;
    } else if (arg == "--version") {
      if (!value(&text)) return std::nullopt;
      if (text == "older") {
        options.relation = VersionRelation::kOlder;
      } else if (text == "same") {
        options.relation = VersionRelation::kSame;
      } else if (text == "newer") {
        options.relation = VersionRelation::kNewer;
      } else {
        *error = "--version: '" + text + "' is not older, same or newer";
        return std::nullopt;
      }
    } else if (arg == "--other-model") {
      options.relation = VersionRelation::kOtherModel;
    } else if (arg == "--version-text") {
      if (!value(&options.handset.versionText)) return std::nullopt;
      options.versionTextGiven = true;
    } else if (arg == "--timing") {
      if (!value(&text)) return std::nullopt;
      if (text == "realistic") {
        options.handset.timing = Timing::Realistic();
      } else if (text == "fast") {
        options.handset.timing = Timing::Fast();
      } else {
        *error = "--timing: '" + text + "' is not realistic or fast";
        return std::nullopt;
      }
    } else if (arg == "--block-latency") {
      if (!number(60000, &n)) return std::nullopt;
      blockLatency = static_cast<std::uint32_t>(n);
    } else if (arg == "--progress-interval") {
      if (!number(59000, &n)) return std::nullopt;
      if (n == 0) {
        *error = "--progress-interval must be at least 1";
        return std::nullopt;
      }
      progressInterval = static_cast<std::uint32_t>(n);
    } else if (arg == "--sum-delay" || arg == "--shipment-delay" || arg == "--finalize-delay") {
      if (!number(kMaxCommandDelayMs, &n)) return std::nullopt;
      (arg == "--sum-delay"        ? sumDelay
       : arg == "--shipment-delay" ? shipmentDelay
                                   : finalizeDelay) = static_cast<std::uint32_t>(n);
    } else if (arg == "--data-port" || arg == "--modem-port") {
      if (!number(255, &n)) return std::nullopt;
      if (n == 0) {
        *error = arg + " must be 1 to 255";
        return std::nullopt;
      }
      (arg == "--data-port" ? options.handset.dataPort : options.handset.modemPort) =
          static_cast<int>(n);
    } else if (arg == "--fault") {
      if (!value(&text)) return std::nullopt;
      const auto eq = text.find('=');
      if (!applyFault(text.substr(0, eq), eq == std::string::npos
                                              ? std::nullopt
                                              : std::optional<std::string>(text.substr(eq + 1)))) {
        return std::nullopt;
      }
    } else if (arg.rfind("--", 0) == 0 && FaultTable().count(arg.substr(2)) != 0) {
      const Fault& fault = FaultTable().at(arg.substr(2));
      std::optional<std::string> faultValue = inlineValue;
      if (fault.takesValue && !faultValue) {
        if (!value(&text)) return std::nullopt;
        faultValue = text;
      }
      if (!applyFault(arg.substr(2), faultValue)) return std::nullopt;
    } else {
      *error = "unknown option '" + args[i] + "' (see --help)";
      return std::nullopt;
    }
  }
  if (blockLatency) options.handset.timing.blockLatencyMs = *blockLatency;
  if (progressInterval) options.handset.timing.progressIntervalMs = *progressInterval;
  if (sumDelay) options.handset.timing.sumDelayMs = *sumDelay;
  if (shipmentDelay) options.handset.timing.shipmentDelayMs = *shipmentDelay;
  if (finalizeDelay) options.handset.timing.finalizeDelayMs = *finalizeDelay;
  if (options.handset.dataPort == options.handset.modemPort) {
    *error = "the data port and the modem port need different numbers";
    return std::nullopt;
  }
  if (options.relation && options.versionTextGiven) {
    *error = "--version-text cannot be combined with --version or --other-model";
    return std::nullopt;
  }
  return options;
}

}  // namespace norvane::sim
