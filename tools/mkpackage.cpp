// mkpackage: builds the program's firmware package, from two image files or
// synthetic, and prints the two sums that the handset will report for it.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "tools/package_builder.h"

namespace {

using norvane::tools::Bytes;
using norvane::tools::ImageLayout;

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
    "  --seed N               seed of the pseudo-random content [1]\n";

int UsageError(const std::string& why) {
  std::cerr << "mkpackage: " << why << "\n(mkpackage --help for usage)\n";
  return 2;
}

int Fail(const std::string& why) {
  std::cerr << "mkpackage: " << why << "\n";
  return 1;
}

bool ParseNumber(const std::string& text, std::uint64_t max, std::uint64_t* out) {
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  errno = 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
  if (errno != 0 || *end != '\0' || value > max) return false;
  *out = value;
  return true;
}

bool ReadFile(const std::string& path, Bytes* out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot open '" + path + "': " + std::strerror(errno);
    return false;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) {
    *error = "cannot read '" + path + "'";
    return false;
  }
  if (static_cast<std::uint64_t>(size) > norvane::tools::kMaxImageSize) {
    *error = "image '" + path + "' is too large: " + std::to_string(size) + " bytes, at most " +
             std::to_string(norvane::tools::kMaxImageSize);
    return false;
  }
  in.seekg(0);
  out->resize(static_cast<std::size_t>(size));
  if (size > 0 && !in.read(reinterpret_cast<char*>(out->data()), size)) {
    *error = "cannot read '" + path + "'";
    return false;
  }
  return true;
}

bool WriteFile(const std::string& path, const Bytes& bytes, std::string* error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out)
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  if (out) out.close();
  if (!out) {
    *error = "cannot write '" + path + "': " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string firstPath, secondPath, outputPath;
  bool synthetic = false;
  bool layoutGiven = false;
  norvane::tools::PackageLayout layout = norvane::tools::DefaultLayout();
  bool noSecond = false;

  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--help" || option == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (option == "--synthetic") {
      synthetic = true;
      continue;
    }
    if (option == "--no-second") {
      noSecond = layoutGiven = true;
      continue;
    }
    if (i + 1 >= argc) return UsageError("option " + std::string(option) + " needs a value");
    const std::string value = argv[++i];
    std::uint64_t number = 0;
    const auto number32 = [&](std::uint32_t* field) {
      if (!ParseNumber(value, UINT32_MAX, &number)) return false;
      *field = static_cast<std::uint32_t>(number);
      return true;
    };
    ImageLayout& second = *layout.second;
    bool ok = true;
    if (option == "--first") {
      firstPath = value;
    } else if (option == "--second") {
      secondPath = value;
    } else if (option == "--output") {
      outputPath = value;
    } else if (option == "--first-size") {
      ok = number32(&layout.first.size);
    } else if (option == "--first-address") {
      ok = number32(&layout.first.address);
    } else if (option == "--first-tag") {
      layout.first.tag = value;
    } else if (option == "--second-size") {
      ok = number32(&second.size);
    } else if (option == "--second-address") {
      ok = number32(&second.address);
    } else if (option == "--second-tag") {
      second.tag = value;
    } else if (option == "--version") {
      second.versionText = value;
    } else if (option == "--seed") {
      ok = ParseNumber(value, UINT64_MAX, &number);
      layout.first.contentSeed = number;
      second.contentSeed = number + 1;
    } else {
      return UsageError("unknown option " + std::string(option));
    }
    if (!ok)
      return UsageError("option " + std::string(option) + ": '" + value +
                        "' is not a valid number");
    if (option != "--first" && option != "--second" && option != "--output") layoutGiven = true;
  }

  if (outputPath.empty()) return UsageError("--output is missing");
  if (synthetic == !firstPath.empty())
    return UsageError("give either --first (and --second) or --synthetic");
  if (!secondPath.empty() && firstPath.empty()) return UsageError("--second needs --first");
  if (!synthetic && layoutGiven) return UsageError("layout options go with --synthetic only");

  Bytes first, second;
  std::string error;
  if (synthetic) {
    first = norvane::tools::MakeImage(layout.first, &error);
    if (first.empty()) return Fail("first image: " + error);
    if (!noSecond) {
      second = norvane::tools::MakeImage(*layout.second, &error);
      if (second.empty()) return Fail("second image: " + error);
    }
  } else {
    if (!ReadFile(firstPath, &first, &error)) return Fail(error);
    if (first.empty()) return Fail("the first image '" + firstPath + "' is empty");
    if (!secondPath.empty() && !ReadFile(secondPath, &second, &error)) return Fail(error);
  }

  const Bytes package = norvane::tools::BuildPackage(first, second);
  if (!WriteFile(outputPath, package, &error)) return Fail(error);
  const norvane::sim::Sums sums = norvane::tools::ExpectedSums(first, second);
  std::cout << "SUM_A=" << norvane::sim::FormatSum(sums.a) << "\n"
            << "SUM_B=" << norvane::sim::FormatSum(sums.b) << "\n";
  return 0;
}
