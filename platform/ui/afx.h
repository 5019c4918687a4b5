// Everything a page of the wizard uses from the window framework, in one
// include: the application object, the sheet and its pages, the controls,
// dialog-data exchange, message boxes, menus, icons and GDI.
#pragma once

#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/gdi.h"
#include "platform/ui/gdi_objects.h"
#include "platform/ui/icon.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/property_page.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/ui_errors.h"
#include "platform/ui/window.h"
