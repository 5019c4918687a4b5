// Icons: LoadIcon finds an RT_GROUP_ICON resource and gives a shared handle
// for it (the same handle for every load, as on Windows); WM_SETICON stores
// it on a window, where the front-ends find it. The front-ends do not draw
// icons, so the images themselves are not decoded: the resource is accepted
// when it starts with a valid icon directory (reserved 0, type 1, at least
// one entry, the entries present).
#pragma once

#include "platform/res/resource.h"
#include "platform/ui/ui_types.h"

namespace norvane::platform {

HICON LoadIcon(HINSTANCE instance, LPCSTR name);
// The RT_GROUP_ICON resource that `icon` was loaded from (a front-end that
// draws the icon decodes its images); nullptr for no live icon.
HRSRC IconResource(HICON icon);
// Shared icons stay; TRUE for any live icon.
BOOL DestroyIcon(HICON icon);

}  // namespace norvane::platform
