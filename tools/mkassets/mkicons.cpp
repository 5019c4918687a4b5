// mkicons: the wizard's icon for the desktop's icon theme (hicolor), made at
// build time from the program's own resources, so that the menu shows the
// icon the window carries.
//
//   mkicons OUTDIR NAME
//
// reads icon 157 (its RT_GROUP_ICON directory and RT_ICON images) from the
// resources linked into this tool, which are the program's, and writes
// OUTDIR/<N>x<N>/apps/NAME.png for each of the theme's usual sizes: the
// images as they are, and whole-factor enlargements of the largest image
// that divides a size. Exit status 0 on success, 1 with a message otherwise.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "platform/res/resource.h"
#include "res/program_resources.h"
#include "res/resource_ids.h"
#include "tools/mkassets/icon_image.h"
#include "tools/mkassets/png_writer.h"

namespace {

using namespace norvane;

constexpr int kThemeSizes[] = {16, 32, 48, 64, 128, 256};

std::span<const std::uint8_t> Resource(platform::LPCSTR name, platform::LPCSTR type) {
  const platform::HRSRC found = platform::FindResource(nullptr, name, type);
  if (found == nullptr) return {};
  const auto* bytes = static_cast<const std::uint8_t*>(
      platform::LockResource(platform::LoadResource(nullptr, found)));
  return {bytes, platform::SizeofResource(nullptr, found)};
}

bool MakeFolders(const std::string& path) {
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
      std::fprintf(stderr, "mkicons: cannot make %s: %s\n", part.c_str(), std::strerror(errno));
      return false;
    }
    if (slash == std::string::npos) return true;
  }
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out || bytes.empty()) std::fprintf(stderr, "mkicons: cannot write %s\n", path.c_str());
  return out && !bytes.empty();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: mkicons OUTDIR NAME\n");
    return 1;
  }
  platform::InstallResourceModule(&res::ProgramResources());
  const auto directory = tools::ParseIconDirectory(
      Resource(platform::MAKEINTRESOURCE(res::IDI_WIZARD), platform::RT_GROUP_ICON));
  if (!directory) {
    std::fprintf(stderr, "mkicons: the program carries no icon directory %u\n", res::IDI_WIZARD);
    return 1;
  }
  std::vector<tools::RgbaImage> images;
  for (const tools::IconDirectoryImage& entry : *directory) {
    auto image = tools::DecodeIconImage(
        Resource(platform::MAKEINTRESOURCE(entry.resourceId), platform::RT_ICON));
    if (!image || image->width != entry.size) {
      std::fprintf(stderr, "mkicons: icon image %u is missing or not an 8-bit image of %d pixels\n",
                   entry.resourceId, entry.size);
      return 1;
    }
    images.push_back(std::move(*image));
  }
  for (const int size : kThemeSizes) {
    const tools::RgbaImage* source = nullptr;
    for (const tools::RgbaImage& image : images)
      if (size % image.width == 0 && (source == nullptr || image.width > source->width))
        source = &image;
    if (source == nullptr) {
      std::fprintf(stderr, "mkicons: no icon image divides %d pixels\n", size);
      return 1;
    }
    const std::string folder =
        std::string(argv[1]) + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
    if (!MakeFolders(folder) ||
        !WriteFile(folder + "/" + argv[2] + ".png",
                   tools::EncodePng(tools::ScaleUp(*source, size / source->width))))
      return 1;
  }
  return 0;
}
