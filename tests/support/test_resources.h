// A resource module that a test assembles (dialog templates and other
// resources), and the page template the tests' wizards are built of.
#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/res/resource.h"
#include "platform/ui/dialog_template.h"

namespace norvane::testsupport {

class TestResources {
 public:
  TestResources& Add(platform::WORD typeId, const char* typeName, platform::WORD nameId,
                     std::vector<platform::BYTE> data) {
    blobs_.push_back(std::move(data));
    const std::vector<platform::BYTE>& blob = blobs_.back();
    entries_.push_back(
        platform::ResourceEntry{typeId, typeName, nameId, nullptr, blob.data(), blob.size()});
    return *this;
  }
  TestResources& Dialog(const platform::DialogTemplate& dialog) {
    return Add(5, nullptr, dialog.id, platform::SerializeDialogTemplate(dialog));  // RT_DIALOG
  }
  // The module of what was added so far; it stays valid while this object
  // lives and nothing more is added.
  const platform::ResourceModule* Module() {
    module_ = platform::ResourceModule{entries_.data(), entries_.size()};
    return &module_;
  }

 private:
  std::deque<std::vector<platform::BYTE>> blobs_;
  std::vector<platform::ResourceEntry> entries_;
  platform::ResourceModule module_{};
};

// A page template of `cx` × `cy` dialog units with the given controls.
inline platform::DialogTemplate PageTemplate(platform::WORD id, platform::SHORT cx,
                                             platform::SHORT cy,
                                             std::vector<platform::ControlTemplate> controls,
                                             std::string caption = "Page") {
  platform::DialogTemplate d;
  d.id = id;
  d.style =
      platform::WS_CHILD | platform::WS_DISABLED | platform::WS_CAPTION | platform::DS_SETFONT;
  d.cx = cx;
  d.cy = cy;
  d.caption = std::move(caption);
  d.fontName = "MS UI Gothic";
  d.pointSize = 9;
  d.controls = std::move(controls);
  return d;
}

}  // namespace norvane::testsupport
