// What mkpackage makes sure of before it writes a package: that the wizard
// can use it. An image must carry its header with the identification text;
// the package must pass the wizard's own check (its size, its trailer, its
// lengths).
#pragma once

#include <optional>
#include <string>

#include "tools/package_builder.h"

namespace norvane::tools {

// Why the image cannot be packed, or nothing when it can. `name` names it in
// the text ("the first image 'a.img'").
std::optional<std::string> ImageProblem(const std::string& name, const Bytes& image);

// Why the wizard would refuse the package, or nothing when it takes it.
std::optional<std::string> PackageProblem(const Bytes& package);

// A warning when a second image is too short to hold a version text, or
// nothing.
std::optional<std::string> VersionTextWarning(const Bytes& second);

}  // namespace norvane::tools
