/*
 * Drives the process-wide controller against a simulated handset in virtual time. A test plugs the
 * handset in, either at once or through a timed source that the clock fires, then runs the version
 * check and the version-up, which pass the recording window to the controller. Because the
 * controller outlasts each fixture, its link is released before the handset is destroyed. The
 * built-in images are also shared, loaded on first use.
 */
#include "tests/controller/controller_world.h"

#include "common/messages.h"
#include "package/download_file.h"
#include "platform/clock/clock.h"
#include "platform/res/resource.h"
#include "res/program_resources.h"

namespace norvane::testing {
namespace {

struct BuiltInImages {
  std::unique_ptr<package::DownLoadImage> first;
  std::unique_ptr<package::DownLoadImage> second;
};

const BuiltInImages& Images() {
  // A static local is initialised once, so the references handed out by FirstImage and SecondImage
  // stay valid across tests, long after the DownLoadFile that made the images is gone.
  static const BuiltInImages images = [] {
    // On a clock of its own: the package check's pauses cost no test time.
    platform::ScopedClock clock(std::make_shared<platform::VirtualClock>());
    platform::ScopedResourceModule resources(&res::ProgramResources());
    package::DownLoadFile file(nullptr, package::PACKAGE_RESOURCE_ID);
    return BuiltInImages{file.CreateFirstImage(), file.CreateSecondImage()};
  }();
  return images;
}

constexpr std::uint32_t kPageCheckPauseMs = 2400;  // before RebootLoader and before Finalize

}  // namespace

const package::DownLoadImage& FirstImage() {
  return *Images().first;
}
const package::DownLoadImage& SecondImage() {
  return *Images().second;
}

platform::LRESULT PageWindow::HandleMessage(platform::HWND hwnd, platform::UINT message,
                                            platform::WPARAM wParam, platform::LPARAM lParam) {
  // Read before the base class handles the message, so the counters reflect the controller's state
  // on arrival. The message is recorded whether or not it was counted.
  const bool running = protocol::VerUpController::Instance().current() != nullptr;
  if (message == common::WMU_PROGRESS && !running) ++progressOutsideRuns;
  if (message == common::WMU_STATUS && running) ++statusInsideRuns;
  return RecordingWindow::HandleMessage(hwnd, message, wParam, lParam);
}

sim::HandsetOptions TestHandset() {
  sim::HandsetOptions options;
  options.timing = sim::Timing::Fast();
  // Must follow the assignment of Fast(), which replaces the whole timing structure and would
  // overwrite the 10.
  options.timing.nakIntervalMs = 10;
  return options;
}

// Powers the handset up when virtual time reaches its moment, as a handset
// switched on while the procedure already searches for it.
class ControllerWorld::LatePowerUp : public platform::TimedSource {
 public:
  LatePowerUp(ControllerWorld& world, sim::HandsetOptions options, bool registry, std::uint64_t at)
      : world_(world), options_(std::move(options)), registry_(registry), at_(at) {}
  std::uint64_t NextDue() override { return at_; }
  void Fire(std::uint64_t) override {
    // Cleared before the handset is built, so the source is no longer due if the clock asks again
    // meanwhile; this makes it fire once.
    at_ = platform::kForever;
    world_.handset_ = std::make_unique<sim::InProcessHandset>(
        options_, *world_.clock_, sim::PlatformDeviceTable(),
        registry_ ? world_.prefix_.root() : std::string());
  }

 private:
  ControllerWorld& world_;
  sim::HandsetOptions options_;
  bool registry_;
  std::uint64_t at_;
};

ControllerWorld::ControllerWorld()
    : clock_(std::make_shared<platform::VirtualClock>(1000000)), scopedClock_(clock_) {}

ControllerWorld::~ControllerWorld() {
  // The controller lives on between tests: leave it without a link.
  controller().ReleaseLink();
  // The clock was given a raw pointer, so the source is withdrawn before its owner is destroyed.
  if (latePowerUp_) clock_->RemoveTimedSource(latePowerUp_.get());
  handset_.reset();
}

void ControllerWorld::PlugIn(sim::HandsetOptions options, bool registry, std::uint64_t at) {
  if (at == 0) {
    handset_ = std::make_unique<sim::InProcessHandset>(std::move(options), *clock_,
                                                       sim::PlatformDeviceTable(),
                                                       registry ? prefix_.root() : std::string());
    return;
  }
  // Turns the offset into an absolute time: 500 on a fresh fixture, whose clock starts at 1000000,
  // falls due at 1000500.
  latePowerUp_ = std::make_unique<LatePowerUp>(*this, std::move(options), registry, Now() + at);
  clock_->AddTimedSource(latePowerUp_.get());
}

// The version is filled in by the last step only, so it is meaningful just when the result is
// RESULT_OK. The link is not released here on any path; VersionUp or the fixture's destructor does
// that.
common::ResultCode ControllerWorld::VersionCheck(std::string* version) {
  common::ResultCode result = controller().SendResetHeader(page());
  if (result != common::RESULT_OK) return result;
  platform::Sleep(kPageCheckPauseMs);
  result = controller().RebootLoader(page());
  if (result != common::RESULT_OK) return result;
  return controller().ReadVersion(page(), *version);
}

common::ResultCode ControllerWorld::VersionUp(const package::DownLoadImage& first,
                                              const package::DownLoadImage& second,
                                              bool* finalizeCalled) {
  *finalizeCalled = false;
  common::ResultCode result = controller().Download(page(), first, true);
  if (result == common::RESULT_OK) result = controller().Download(page(), second, false);
  if (result == common::RESULT_OK) {
    // The flag is set before the call, so it tells that Finalize was reached, even when Finalize
    // itself fails.
    platform::Sleep(kPageCheckPauseMs);
    *finalizeCalled = true;
    result = controller().Finalize(page());
  }
  // Failures are carried in the result instead of returned early, so every path gets here.
  controller().ReleaseLink();
  return result;
}

}  // namespace norvane::testing
