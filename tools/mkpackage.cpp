// mkpackage: builds the program's firmware package, from two image files or
// synthetic, and prints the two sums that the handset will report for it.
#include <signal.h>

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "tools/mkpackage_checks.h"
#include "tools/mkpackage_files.h"
#include "tools/package_builder.h"

namespace {

using norvane::tools::Bytes;

// The defaults in brackets are plain text, so they have to be changed together with
// DefaultLayout(), which sets the real ones.
constexpr const char* kUsage =
    "Usage:\n"
    "  mkpackage --first FILE [--second FILE] --output FILE\n"
    "  mkpackage --synthetic [layout options] --output FILE\n"
    "\n"
    "Builds the firmware package: the container of the two images with its CRC-32\n"
    "trailer, scrambled with the build's constants. Prints the sums that the handset\n"
    "reports once the images are transferred, as SUM_A=XXXXXXXX and SUM_B=XXXXXXXX.\n"
    "\n"
    "  --first FILE           the first image, packed as it is\n"
    "  --second FILE          the second image, packed as it is (none without it)\n"
    "  --synthetic            make both images (layout below, defaults in brackets)\n"
    "  --output FILE          where the package goes\n"
    "  --help                 this text\n"
    "\n"
    "Layout options (with --synthetic; numbers in decimal or 0x-hexadecimal):\n"
    "  --first-size N         first image in bytes [3377820]\n"
    "  --first-tag TAG        its four-letter tag [ARM1]\n"
    "  --first-address W      its address word [0x00000000]\n"
    "  --second-size N        second image in bytes [16646272]\n"
    "  --second-tag TAG       its tag [SHNF]\n"
    "  --second-address W     its address word [0x02000000]\n"
    "  --version TEXT         version text at 0xFC0000 of the second image, at most\n"
    "                         128 bytes; '' for none\n"
    "                         [HV82TL Version 2 Revision 15 Release 3 $Change: 4711 $]\n"
    "  --no-second            no second image\n"
    "  --seed N               seed of the pseudo-random content [1]\n"
    "\n"
    "Exit status: 0 the package was written and its sums printed; 1 an image that\n"
    "cannot be read or packed, or a package that cannot be written; 2 a command\n"
    "line that is not understood.\n";

// Filled by ParseCommandLine and to be used only after CombinationProblem has passed it. An empty
// path means that the option was not given. The setters write through layout.second, so the
// default layout must hold a second image; --no-second is therefore a flag of its own and leaves
// that layout in place, and options for the second image may still follow it.
struct Options {
  std::string firstPath, secondPath, outputPath;
  bool help = false;
  bool synthetic = false;
  bool noSecond = false;
  bool layoutGiven = false;  // any layout option, which goes with --synthetic only
  norvane::tools::PackageLayout layout = norvane::tools::DefaultLayout();
};

// Decimal, or hexadecimal after 0x; nothing else (no sign, no spaces, no
// octal for a leading 0).
bool ParseNumber(std::string_view text, std::uint64_t max, std::uint64_t* out) {
  unsigned base = 10;
  // The length must be over 2, so a bare "0x" is read as decimal and fails at its x.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  // Without this an empty value would pass as 0.
  if (text.empty()) return false;
  std::uint64_t value = 0;
  for (const char c : text) {
    unsigned digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return false;
    }
    // Tests for overflow before it can happen. With a maximum of 4294967295, after 429496729 a
    // digit 5 passes, since 4294967290 / 10 is 429496729, but a digit 6 gives 429496728 and is
    // refused. The subtraction needs a maximum no smaller than the largest digit, 15.
    if (value > (max - digit) / base) return false;
    value = value * base + digit;
  }
  *out = value;
  return true;
}

// The field keeps its earlier value when the text is refused, and UINT32_MAX as the limit makes
// the cast lossless.
bool Number32(const std::string& text, std::uint32_t* field) {
  std::uint64_t number = 0;
  if (!ParseNumber(text, UINT32_MAX, &number)) return false;
  *field = static_cast<std::uint32_t>(number);
  return true;
}

// One option: its name, whether a value follows, whether it is a layout
// option, and what it sets (false: the value is not a valid number).
struct OptionSpec {
  std::string_view name;
  bool takesValue;
  bool layout;
  // A plain function pointer, so the lambdas in the table must not capture anything. The text is
  // empty for options that take no value.
  bool (*apply)(Options&, const std::string&);
};

// Flags return the true they have just assigned, and text options assign and then return true
// after the comma, so only the options that read numbers can fail. A new option needs just an
// entry here and its line in kUsage.
constexpr OptionSpec kOptions[] = {
    {"--help", false, false, [](Options& o, const std::string&) { return o.help = true; }},
    {"-h", false, false, [](Options& o, const std::string&) { return o.help = true; }},
    {"--synthetic", false, false,
     [](Options& o, const std::string&) { return o.synthetic = true; }},
    {"--no-second", false, true, [](Options& o, const std::string&) { return o.noSecond = true; }},
    {"--first", true, false,
     [](Options& o, const std::string& v) { return o.firstPath = v, true; }},
    {"--second", true, false,
     [](Options& o, const std::string& v) { return o.secondPath = v, true; }},
    {"--output", true, false,
     [](Options& o, const std::string& v) { return o.outputPath = v, true; }},
    {"--first-size", true, true,
     [](Options& o, const std::string& v) { return Number32(v, &o.layout.first.size); }},
    {"--first-address", true, true,
     [](Options& o, const std::string& v) { return Number32(v, &o.layout.first.address); }},
    {"--first-tag", true, true,
     [](Options& o, const std::string& v) { return o.layout.first.tag = v, true; }},
    {"--second-size", true, true,
     [](Options& o, const std::string& v) { return Number32(v, &o.layout.second->size); }},
    {"--second-address", true, true,
     [](Options& o, const std::string& v) { return Number32(v, &o.layout.second->address); }},
    {"--second-tag", true, true,
     [](Options& o, const std::string& v) { return o.layout.second->tag = v, true; }},
    {"--version", true, true,
     [](Options& o, const std::string& v) { return o.layout.second->versionText = v, true; }},
    {"--seed", true, true,
     [](Options& o, const std::string& v) {
       std::uint64_t seed = 0;
       if (!ParseNumber(v, UINT64_MAX, &seed)) return false;
       o.layout.first.contentSeed = seed;
       // The second image gets the next seed, so --seed 1 gives 1 and 2; the largest seed wraps
       // round to 0 here.
       o.layout.second->contentSeed = seed + 1;
       return true;
     }},
};

// Whole names only: neither a shortened name nor the form --name=value is found.
const OptionSpec* FindOption(std::string_view name) {
  for (const OptionSpec& spec : kOptions) {
    if (spec.name == name) return &spec;
  }
  return nullptr;
}

// The command line read into `options`; a usage error's text otherwise.
std::optional<std::string> ParseCommandLine(int argc, char** argv, Options* options) {
  // Options apply from left to right, so a repeated one overrides the value given before.
  for (int i = 1; i < argc; ++i) {
    const std::string_view name = argv[i];
    const OptionSpec* spec = FindOption(name);
    if (spec == nullptr) return "unknown option " + std::string(name);
    std::string value;
    if (spec->takesValue) {
      if (i + 1 >= argc) return "option " + std::string(name) + " needs a value";
      // The next argument is the value whatever it looks like: after --output, even "--seed" is
      // taken as a file name.
      value = argv[++i];
    }
    // The message speaks of a number because a false result has no other cause in the table.
    if (!spec->apply(*options, value)) {
      return "option " + std::string(name) + ": '" + value + "' is not a valid number";
    }
    if (spec->layout) options->layoutGiven = true;
    // Help ends the reading at once: "--help --bogus" shows the usage, while "--bogus --help" is
    // an error.
    if (options->help) return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::string> CombinationProblem(const Options& options) {
  if (options.outputPath.empty()) return "--output is missing";
  // Equal means both were given or neither was, and exactly one is wanted.
  if (options.synthetic == !options.firstPath.empty()) {
    return "give either --first (and --second) or --synthetic";
  }
  // Past the check above, the first path is empty only with --synthetic, so this is what refuses
  // --second beside --synthetic.
  if (!options.secondPath.empty() && options.firstPath.empty()) return "--second needs --first";
  if (!options.synthetic && options.layoutGiven) return "layout options go with --synthetic only";
  return std::nullopt;
}

// The two images, made or read, each one that the wizard can transfer.
std::optional<std::string> LoadImages(const Options& options, Bytes* first, Bytes* second,
                                      std::vector<norvane::tools::FileIdentity>* read) {
  std::string error;
  if (options.synthetic) {
    *first = norvane::tools::MakeImage(options.layout.first, &error);
    // An empty image is the sign of failure here, and the reason is then in the error text.
    if (first->empty()) return "first image: " + error;
    if (!options.noSecond) {
      *second = norvane::tools::MakeImage(*options.layout.second, &error);
      if (second->empty()) return "second image: " + error;
    }
    return std::nullopt;
  }
  norvane::tools::FileIdentity identity;
  if (!norvane::tools::ReadImageFile(options.firstPath, first, &error, &identity)) return error;
  // The order matters: main takes entry 0 for the first image and entry 1 for the second.
  // Synthetic images add no entry, so there is nothing to compare the output with.
  read->push_back(identity);
  if (auto why =
          norvane::tools::ImageProblem("the first image '" + options.firstPath + "'", *first))
    return why;
  // The second image stays empty, which stands for "none" from here on.
  if (options.secondPath.empty()) return std::nullopt;
  if (!norvane::tools::ReadImageFile(options.secondPath, second, &error, &identity)) return error;
  read->push_back(identity);
  return norvane::tools::ImageProblem("the second image '" + options.secondPath + "'", *second);
}

// The result is the exit status for main to return: 2 for the command line, where Fail gives 1 for
// everything later.
int UsageError(const std::string& why) {
  std::cerr << "mkpackage: " << why << "\n(mkpackage --help for usage)\n";
  return 2;
}

int Fail(const std::string& why) {
  std::cerr << "mkpackage: " << why << "\n";
  return 1;
}

}  // namespace

// Everything that can be refused is checked before the output is touched: the command line, the
// images, the output's identity and the finished package. The file is written after that, and the
// sums come last.
int main(int argc, char** argv) {
  // A file-size limit then fails the write (EFBIG), which is handled, instead
  // of killing the process half-way.
  signal(SIGXFSZ, SIG_IGN);

  Options options;
  if (auto why = ParseCommandLine(argc, argv, &options)) return UsageError(*why);
  // Has to come before CombinationProblem, which would refuse a lone --help for its missing
  // --output.
  if (options.help) {
    std::cout << kUsage;
    return 0;
  }
  if (auto why = CombinationProblem(options)) return UsageError(*why);

  // The package never replaces one of its own images, whatever path or hard
  // link names it.
  std::string target, error;
  // Links are resolved once, so the identity check and the write below work on the same path.
  if (!norvane::tools::WriteTarget(options.outputPath, &target, &error)) return Fail(error);
  Bytes first, second;
  std::vector<norvane::tools::FileIdentity> read;
  if (auto why = LoadImages(options, &first, &second, &read)) return Fail(*why);
  // An output that does not exist yet has no identity and cannot be one of the images. For an
  // existing one the device and inode are compared, so a different spelling of the path or a hard
  // link is noticed as well.
  if (const auto output = norvane::tools::IdentityOf(target)) {
    for (std::size_t i = 0; i < read.size(); ++i) {
      if (read[i] == *output) {
        return Fail("the output '" + options.outputPath + "' is the " +
                    (i == 0 ? "first" : "second") + " image '" +
                    (i == 0 ? options.firstPath : options.secondPath) +
                    "' itself; nothing was written (the image is left as it was)");
      }
    }
  }
  // Only a warning: the package is still built, and the text goes to stderr, apart from the sums
  // on stdout.
  if (auto warning = norvane::tools::VersionTextWarning(second)) {
    std::cerr << "mkpackage: warning: " << *warning << "\n";
  }
  const Bytes package = norvane::tools::BuildPackage(first, second);
  // Checked while still in memory, so a package that fails leaves an existing output file alone.
  if (auto why = norvane::tools::PackageProblem(package)) return Fail(*why);

  if (!norvane::tools::WriteFileReplacing(target, package, &error)) return Fail(error);
  const norvane::sim::Sums sums = norvane::tools::ExpectedSums(first, second);
  // Printed only after the write has succeeded, so sums on stdout mean that the package is in
  // place.
  std::cout << "SUM_A=" << norvane::sim::FormatSum(sums.a) << "\n"
            << "SUM_B=" << norvane::sim::FormatSum(sums.b) << "\n";
  return 0;
}
