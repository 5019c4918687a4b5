// The program's own resources, as the build links them in (res/CMakeLists.txt).
// The program installs them at start with InstallResourceModule.
#pragma once

#include "platform/res/resource.h"

namespace norvane::res {

const platform::ResourceModule& ProgramResources();

}  // namespace norvane::res
