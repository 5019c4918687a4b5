/*
 * Turns the command-line words into a ProgramOptions, or into one error message. Two tables drive
 * the work: one maps option names to steps that read a value and store it, the other holds the
 * faults, whose help also fills the last section of the option list. ParseProgramOptions walks the
 * words with a Cursor, which the steps advance when they take a value from the next word. Delay
 * overrides are gathered in Parsed on the way and laid over the chosen timing after the last word,
 * where the checks between options are made too.
 */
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

// Accepts decimal digits alone, so the blanks and signs that strtoull would let through are
// refused; "-1" would otherwise come back wrapped round to a huge number. Empty text and a value
// above `max` give nothing.
std::optional<std::uint64_t> ParseNumber(const std::string& text, std::uint64_t max) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  // On overflow strtoull returns its largest value, which is also a number it can read, so errno
  // tells the two apart; it is cleared first because a successful call leaves an older error
  // standing.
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

// Built on the first call and shared by the usage text, the list of known names and both ways of
// giving a fault. As a std::map it yields the names in alphabetical order, whatever the order
// written here.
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
          // The prefix is cut off and the rest read as a block: "block:2.5" silences the handset
          // from block 5 of image 2, "block:7" from block 7 of image 1.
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
          // The count follows the last colon: "2.5:3" splits into "2.5" and "3", three NAKs for
          // block 5 of image 2. Entries are appended, so a repeated option adds to the earlier
          // ones.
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
          // Whole seconds, kept as milliseconds; the limit of 3600 gives 3,600,000, well within 32
          // bits.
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
      {"nak-last-block",
       {true, "I", "refuses the last block of image I (1 or 2) once with NAK",
        [](Faults& f, const std::string& v) {
          auto image = ParseNumber(v, 2);
          if (!image || *image == 0) return false;
          f.nakLastBlock = static_cast<int>(*image);
          return true;
        }}},
      {"hangup-at",
       {true, "[I.]K", "pulls the cable when block K (of image I) arrives",
        [](Faults& f, const std::string& v) { return SetBlock(f.hangupAt, v); }}},
      {"drop-bytes",
       {true, "N", "the loader's receive buffer loses every N-th byte",
        [](Faults& f, const std::string& v) {
          auto n = ParseNumber(v, UINT32_MAX);
          // A period of 0 is refused because dropEvery holds 0 when nothing is to be lost.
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

// Reads "K" or "I.K". Without a dot the image stays at 1, so "7" is block 7 of image 1, while
// "2.5" is block 5 of image 2. Images beyond 2 are refused, and so is "1.2.3", since the split is
// at the first dot and "2.3" is no number.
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
  // BlockRef takes block 0 as no block named, so it cannot be accepted as a position.
  if (!number || *number == 0) return std::nullopt;
  block.block = static_cast<std::uint32_t>(*number);
  return block;
}

// Joins fixed text with a section made from the fault table, so a new fault shows up here by
// itself. The options of OptionTable are written out by hand and have to be kept in step, defaults
// included.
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
      "  --handset-version older|same|newer\n"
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
      "  --version               the program's version\n"
      "\n"
      "Faults (each also as --fault NAME[=VALUE]):\n";
  constexpr std::size_t kIndent = 26, kWidth = 80;
  for (const auto& [name, fault] : FaultTable()) {
    std::string line = "  --" + name + (fault.takesValue ? std::string(" ") + fault.valueName : "");
    // Two blanks must remain between name and help. "  --silent-from POINT" has 21 characters and
    // shares the help's first line; "  --data-port-delay SECONDS" has 27 and gets a line of its
    // own.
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
      // A line longer than the indent already holds a word. The first word is thus placed without
      // a width check, which keeps an overlong one from leaving an empty line before it.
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
      "Blocks are counted within an image from 1, the header block being block 1.\n"
      "\n"
      "Exit status: 0 the handset ended (finalised, unplugged, or stopped by SIGINT or\n"
      "SIGTERM) and the report, if asked for, was written; 1 it could not start or\n"
      "failed while serving (no package, a prefix it cannot write, a report it cannot\n"
      "write, a pty that failed); 2 a command line that is not understood.\n";
  return text;
}

namespace {

// The command line as it is being read: the current option (its name, and
// its value when given inline as --name=value) and the words after it.
class Cursor {
 public:
  Cursor(const std::vector<std::string>& args, std::string* error) : args_(args), error_(error) {}

  // Moves to the next word and forgets the previous option's inline value, which would otherwise
  // pass for this one's. The split is at the first '=', so "--fault=wrong-sum=a" gives the name
  // "--fault" and the value "wrong-sum=a". Words without a leading "--" are kept whole.
  bool Next() {
    if (++i_ >= args_.size()) return false;
    name_ = args_[i_];
    inlineValue_.reset();
    if (name_.rfind("--", 0) == 0) {
      if (const auto eq = name_.find('='); eq != std::string::npos) {
        inlineValue_ = name_.substr(eq + 1);
        name_ = name_.substr(0, eq);
      }
    }
    return true;
  }

  const std::string& name() const { return name_; }
  // The word as typed, inline value included. Once Value has taken the next word, this is that
  // value and no longer the option.
  const std::string& word() const { return args_[i_]; }
  const std::optional<std::string>& inlineValue() const { return inlineValue_; }

  // The option's value: inline, else the next word.
  bool Value(std::string* out) {
    if (inlineValue_) {
      *out = *inlineValue_;
      return true;
    }
    // The next word is taken whatever it looks like, even with a leading "--"; moving i_ past it
    // keeps Next from reading it as an option.
    if (i_ + 1 >= args_.size()) return Fail(name_ + " needs a value");
    *out = args_[++i_];
    return true;
  }

  bool Number(std::uint64_t max, std::uint64_t* out) {
    std::string text;
    if (!Value(&text)) return false;
    auto n = ParseNumber(text, max);
    if (!n) return Fail(name_ + ": '" + text + "' is not a number up to " + std::to_string(max));
    *out = *n;
    return true;
  }

  // Returns false so that a step can store its message and give up in one return statement.
  bool Fail(const std::string& why) {
    *error_ = why;
    return false;
  }

 private:
  const std::vector<std::string>& args_;
  std::string* error_;
  // Stands one before the first word: the increment in Next wraps this largest value round to 0,
  // so Next has to be called before word.
  std::size_t i_ = static_cast<std::size_t>(-1);
  std::string name_;
  std::optional<std::string> inlineValue_;
};

// What the options set, before the timing's overrides are applied to the
// timing that --timing chose (in whichever order they came).
struct Parsed {
  ProgramOptions options;
  // Empty means not given, which a plain 0 could not express, as 0 is a valid latency.
  std::optional<std::uint32_t> blockLatency, progressInterval;
  std::optional<std::uint32_t> sumDelay, shipmentDelay, finalizeDelay;
};

using OptionStep = std::function<bool(Cursor&, Parsed&)>;

OptionStep Text(std::string ProgramOptions::*field) {
  return [field](Cursor& c, Parsed& p) { return c.Value(&(p.options.*field)); };
}

OptionStep Flag(bool ProgramOptions::*field, bool value) {
  return [field, value](Cursor&, Parsed& p) {
    p.options.*field = value;
    return true;
  };
}

// One of a few words, each standing for a setting; `known` names them all
// for the message.
template <typename T>
OptionStep Choice(std::vector<std::pair<std::string, T>> words, const char* known,
                  std::function<void(Parsed&, const T&)> set) {
  // The captures are copies because the step lives on in the static option table after this call's
  // arguments are gone. `known` is copied as a pointer only, so it has to name a lasting string
  // such as a literal.
  return [words, known, set](Cursor& c, Parsed& p) {
    std::string text;
    if (!c.Value(&text)) return false;
    for (const auto& [word, setting] : words) {
      if (word == text) {
        set(p, setting);
        return true;
      }
    }
    return c.Fail(c.name() + ": '" + text + "' is not " + known);
  };
}

// A time in milliseconds from `least` to `max`.
OptionStep Milliseconds(std::optional<std::uint32_t> Parsed::*field, std::uint64_t max,
                        std::uint64_t least = 0) {
  return [field, max, least](Cursor& c, Parsed& p) {
    std::uint64_t n = 0;
    if (!c.Number(max, &n)) return false;
    // Number has already refused what lies above `max`. The lower limit matters for
    // --progress-interval, which starts at 1; the other times may be 0.
    if (n < least) return c.Fail(c.name() + " must be at least " + std::to_string(least));
    p.*field = static_cast<std::uint32_t>(n);
    return true;
  };
}

OptionStep Port(int HandsetOptions::*field) {
  return [field](Cursor& c, Parsed& p) {
    std::uint64_t n = 0;
    if (!c.Number(255, &n)) return false;
    if (n == 0) return c.Fail(c.name() + " must be 1 to 255");
    p.options.handset.*field = static_cast<int>(n);
    return true;
  };
}

// Common end of both spellings of a fault. Whether a value came must match the table, and an empty
// one counts as given: "garbage=" is refused here, while "silent-from=" reaches its apply step and
// fails there as malformed.
bool ApplyFault(Cursor& c, Parsed& p, const std::string& name,
                const std::optional<std::string>& faultValue) {
  auto it = FaultTable().find(name);
  if (it == FaultTable().end()) {
    return c.Fail("unknown fault name '" + name + "' (known: " + FaultNames() + ")");
  }
  const Fault& fault = it->second;
  std::string v;
  if (fault.takesValue) {
    if (!faultValue) return c.Fail("fault " + name + " needs a value: " + fault.valueName);
    v = *faultValue;
  } else if (faultValue) {
    return c.Fail("fault " + name + " takes no value");
  }
  if (!fault.apply(p.options.handset.faults, v)) {
    return c.Fail("fault " + name + ": malformed value '" + v + "' (expected " + fault.valueName +
                  ")");
  }
  return true;
}

// --fault NAME[=VALUE]
bool FaultOption(Cursor& c, Parsed& p) {
  std::string text;
  if (!c.Value(&text)) return false;
  // The first '=' parts name and value: "naks=2.5:3" becomes "naks" and "2.5:3". Without one,
  // substr(0, npos) is the whole text and the value stays absent, not empty.
  const auto eq = text.find('=');
  return ApplyFault(
      c, p, text.substr(0, eq),
      eq == std::string::npos ? std::nullopt : std::optional<std::string>(text.substr(eq + 1)));
}

// --NAME [VALUE] for a fault of the fault table.
bool FaultByName(Cursor& c, Parsed& p) {
  const std::string name = c.name().substr(2);
  std::optional<std::string> faultValue = c.inlineValue();
  // The lookup cannot throw, because the parse loop picks this step only for names it has found in
  // the table. The next word is taken only for a fault with a value, so in "--garbage --report x"
  // the loop still sees --report.
  if (FaultTable().at(name).takesValue && !faultValue) {
    std::string text;
    if (!c.Value(&text)) return false;
    faultValue = text;
  }
  return ApplyFault(c, p, name, faultValue);
}

// Every option but the faults'. An option that takes no value ignores one
// given inline.
const std::map<std::string, OptionStep>& OptionTable() {
  // The keys are names as Cursor gives them, without an inline value. --handset-version and
  // --other-model write the same relation, so the later one on the command line wins.
  static const std::map<std::string, OptionStep> table = {
      {"--help", Flag(&ProgramOptions::help, true)},
      {"-h", Flag(&ProgramOptions::help, true)},
      {"--package", Text(&ProgramOptions::package)},
      {"--report", Text(&ProgramOptions::report)},
      {"--ready-file", Text(&ProgramOptions::readyFile)},
      {"--exit-after-finalize", Flag(&ProgramOptions::exitAfterFinalize, true)},
      {"--no-exit-after-finalize", Flag(&ProgramOptions::exitAfterFinalize, false)},
      {"--version", Flag(&ProgramOptions::version, true)},
      {"--handset-version", Choice<VersionRelation>({{"older", VersionRelation::kOlder},
                                                     {"same", VersionRelation::kSame},
                                                     {"newer", VersionRelation::kNewer}},
                                                    "older, same or newer",
                                                    [](Parsed& p, const VersionRelation& r) {
                                                      p.options.relation = r;
                                                    })},
      {"--other-model",
       [](Cursor&, Parsed& p) {
         p.options.relation = VersionRelation::kOtherModel;
         return true;
       }},
      {"--version-text",
       [](Cursor& c, Parsed& p) {
         if (!c.Value(&p.options.handset.versionText)) return false;
         // versionText has a default, so the text alone cannot show whether it was given; the
         // check against a relation needs this flag.
         p.options.versionTextGiven = true;
         return true;
       }},
      {"--timing",
       Choice<Timing>({{"realistic", Timing::Realistic()}, {"fast", Timing::Fast()}},
                      "realistic or fast",
                      [](Parsed& p, const Timing& t) { p.options.handset.timing = t; })},
      {"--block-latency", Milliseconds(&Parsed::blockLatency, 60000)},
      {"--progress-interval", Milliseconds(&Parsed::progressInterval, 59000, 1)},
      {"--sum-delay", Milliseconds(&Parsed::sumDelay, kMaxCommandDelayMs)},
      {"--shipment-delay", Milliseconds(&Parsed::shipmentDelay, kMaxCommandDelayMs)},
      {"--finalize-delay", Milliseconds(&Parsed::finalizeDelay, kMaxCommandDelayMs)},
      {"--data-port", Port(&HandsetOptions::dataPort)},
      {"--modem-port", Port(&HandsetOptions::modemPort)},
      {"--fault", FaultOption},
  };
  return table;
}

}  // namespace

// Gives up at the first word or value that is wrong, with the reason in `error`, which must point
// to a string. Reading goes on after --help and --version, so an unknown option behind them still
// fails the call.
std::optional<ProgramOptions> ParseProgramOptions(const std::vector<std::string>& args,
                                                  std::string* error) {
  Parsed p;
  // Replaces the fast timing that HandsetOptions starts with, so realistic holds when no --timing
  // is given.
  p.options.handset.timing = Timing::Realistic();
  Cursor c(args, error);
  while (c.Next()) {
    OptionStep step;
    // Ordinary options are looked up first. The test for "--" before the fault lookup also guards
    // substr(2), which throws on a word shorter than two characters.
    if (auto it = OptionTable().find(c.name()); it != OptionTable().end()) {
      step = it->second;
    } else if (c.name().rfind("--", 0) == 0 && FaultTable().count(c.name().substr(2)) != 0) {
      step = FaultByName;
    } else {
      *error = "unknown option '" + c.word() + "' (see --help)";
      return std::nullopt;
    }
    if (!step(c, p)) return std::nullopt;
  }
  ProgramOptions& options = p.options;
  Timing& timing = options.handset.timing;
  // Laid over the preset only now, so "--sum-delay 500 --timing fast" and the reverse order both
  // give the fast timing with a sum delay of 500.
  if (p.blockLatency) timing.blockLatencyMs = *p.blockLatency;
  if (p.progressInterval) timing.progressIntervalMs = *p.progressInterval;
  if (p.sumDelay) timing.sumDelayMs = *p.sumDelay;
  if (p.shipmentDelay) timing.shipmentDelayMs = *p.shipmentDelay;
  if (p.finalizeDelay) timing.finalizeDelayMs = *p.finalizeDelay;
  // Has to wait for the last word: "--data-port 6 --modem-port 7" is valid, though after its first
  // option both ports stand at 6, the modem port's default.
  if (options.handset.dataPort == options.handset.modemPort) {
    *error = "the data port and the modem port need different numbers";
    return std::nullopt;
  }
  // Both settle the handset's version text, so together they would leave open which one holds.
  if (options.relation && options.versionTextGiven) {
    *error = "--version-text cannot be combined with --handset-version or --other-model";
    return std::nullopt;
  }
  return options;
}

}  // namespace norvane::sim
