// hv82tl-sim's command line: one option per fault, the handset's version and
// speed, the package to compare with, the report and the ready file.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sim/model/options.h"

namespace norvane::sim {

struct ProgramOptions {
  HandsetOptions handset;
  std::optional<VersionRelation>
      relation;  // --handset-version / --other-model, against the package
  bool versionTextGiven = false;
  std::string package;  // empty: the built-in default, if the build has one
  std::string report;
  std::string readyFile;
  bool exitAfterFinalize = true;
  bool help = false;
  bool version = false;  // print the program's version
};

// Parses argv[1..]. On a malformed command line returns nothing and says why.
std::optional<ProgramOptions> ParseProgramOptions(const std::vector<std::string>& args,
                                                  std::string* error);

std::string UsageText();

// "K" or "I.K": block K of image I (image 1 when left out).
std::optional<BlockRef> ParseBlockRef(const std::string& text);

}  // namespace norvane::sim
