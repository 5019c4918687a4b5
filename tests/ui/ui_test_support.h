// Test support of the window framework's tests: the resource kit, the
// scripted page and sheet, and a fixture with the virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock/virtual_clock.h"
#include "platform/res/resource.h"
#include "platform/ui/afx.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/property_sheet.h"
#include "tests/support/headless_front_end.h"
#include "tests/support/scripted_page.h"
#include "tests/support/test_resources.h"

namespace norvane::platform::testing {

// The resource module and page template kit the tests share.
using testsupport::PageTemplate;
using testsupport::TestResources;

class UiTest : public ::testing::Test {
 protected:
  // Installs the resources added so far.
  void InstallResources() { module_.emplace(resources_.Module()); }
  std::uint64_t Now() const { return clock_->Now(); }

  std::shared_ptr<VirtualClock> clock_ = std::make_shared<VirtualClock>();
  ScopedClock scopedClock_{clock_};
  TestResources resources_;
  std::optional<ScopedResourceModule> module_;
};

}  // namespace norvane::platform::testing
