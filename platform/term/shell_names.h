// The terminal front-end is built on the parts that every front-end shares
// (platform/shell/): the page view and its snapshot read from the window
// tree, the stop requests and the signals, the sleep inhibitor, the texts and
// the pixels of the pictures. Their names read here as the terminal's own.
#pragma once

#include "platform/shell/interrupt_policy.h"
#include "platform/shell/navigation_lock.h"
#include "platform/shell/page_view.h"
#include "platform/shell/pixel_surface.h"
#include "platform/shell/sheet_snapshot.h"
#include "platform/shell/shift_jis.h"
#include "platform/shell/side_picture.h"
#include "platform/shell/signal_pipe.h"
#include "platform/shell/sleep_inhibitor.h"
#include "platform/shell/window_tree_reader.h"

namespace norvane::platform::term {

using shell::ButtonView;
using shell::ControlKind;
using shell::ControlView;
using shell::DluRect;
using shell::InterruptPolicy;
using shell::IsNavigationLocked;
using shell::kInhibitWhy;
using shell::kTransparentWhite;
using shell::MessageBoxView;
using shell::PageView;
using shell::PixelsOf;
using shell::PixelSurface;
using shell::SheetSnapshot;
using shell::ShiftJisToUtf8;
using shell::SidePictureOf;
using shell::SignalPipe;
using shell::SleepInhibitor;
using shell::StopRequest;
using shell::Stronger;
using shell::WindowTreeReader;
using shell::WithoutMnemonic;
using shell::WizardButton;

}  // namespace norvane::platform::term
