// A real handset's road, with hv82tl-sim in its place: the simulator's ptys
// appear as USB ttys in a fake kernel tree (and move to other tty names when
// it restarts into its loader, as a USB device re-enumerates); the watcher
// announces them in the wizard's prefix, and the version check runs through
// the announced ports with the real clock sped up.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "platform/clock/real_clock.h"
#include "platform/res/resource.h"
#include "platform/usb/usb_devices.h"
#include "platform/usb/usb_watcher.h"
#include "protocol/ver_up_controller.h"
#include "res/program_resources.h"
#include "tests/platform/fake_usb_tree.h"
#include "tests/reliability/sim_process.h"
#include "tests/support/temp_prefix.h"

namespace {

using namespace norvane;
constexpr double kTimeScale = 50;

// Plays the kernel: whenever the simulator's driver links COM5 or COM6 to a
// new pty, the USB device shows a tty of a new name on the matching
// interface; when the link goes, so does the tty.
class KernelMirror {
 public:
  KernelMirror(platform::test::FakeUsbTree& tree, std::string simPrefix)
      : tree_(tree), simPrefix_(std::move(simPrefix)), thread_([this] { Run(); }) {}
  ~KernelMirror() {
    stop_ = true;
    thread_.join();
  }
  int enumerations() const { return enumerations_; }

 private:
  struct Slot {
    const char* link;
    const char* interface;
    std::string target;
    std::string tty;
  };
  void Run() {
    Slot slots[] = {{"com5", "00", {}, {}}, {"com6", "02", {}, {}}};
    while (!stop_) {
      for (Slot& s : slots) {
        std::error_code e;
        const std::string target =
            std::filesystem::read_symlink(simPrefix_ + "/dosdevices/" + s.link, e).string();
        if (target == s.target) continue;
        if (!s.tty.empty()) tree_.RemoveTty(s.tty);
        s.tty.clear();
        s.target = target;
        if (!target.empty()) {
          s.tty = "ttyACM" + std::to_string(next_++);
          tree_.AddTty("1-1", s.interface, s.tty, target);
          if (s.interface[1] == '0') ++enumerations_;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  platform::test::FakeUsbTree& tree_;
  const std::string simPrefix_;
  std::atomic<bool> stop_{false};
  std::atomic<int> enumerations_{0};
  int next_ = 0;
  std::thread thread_;
};

TEST(UsbWatcherEndToEnd, TheVersionCheckRunsThroughTheAnnouncedPorts) {
  platform::test::FakeUsbTree tree;
  tree.AddUsbDevice("1-1", "1a2b", "3c4d");
  const std::string simPrefix = tree.root() + "/sim-prefix";
  testsupport::TempPrefix wizardPrefix;  // NORVANE_PREFIX for the wizard's side

  reliability::SimProcess sim(HV82TL_SIM_PATH, simPrefix, kTimeScale, "realistic",
                              {"--package", NORVANE_PACKAGE_FILE});
  ASSERT_TRUE(sim.ready());
  KernelMirror kernel(tree, simPrefix);

  std::string error;
  const auto ids = platform::ParseUsbHandsetIds("1a2b:3c4d", "00", "02", &error);
  ASSERT_TRUE(ids) << error;
  platform::UsbWatcher watcher(*ids, tree.sysfs(), tree.dev(), wizardPrefix.root());
  ASSERT_TRUE(watcher.Start(&error)) << error;

  platform::ScopedClock clock(std::make_shared<platform::RealClock>(kTimeScale));
  platform::ScopedResourceModule resources(&res::ProgramResources());
  auto& controller = protocol::VerUpController::Instance();
  ASSERT_EQ(controller.SendResetHeader(nullptr), common::RESULT_OK);
  platform::Sleep(2400);
  ASSERT_EQ(controller.RebootLoader(nullptr), common::RESULT_OK);
  std::string version;
  ASSERT_EQ(controller.ReadVersion(nullptr, version), common::RESULT_OK);
  EXPECT_NE(version.find("HV82TL Version"), std::string::npos) << version;
  EXPECT_GE(kernel.enumerations(), 2) << "the loader's restart moved the ports to new ttys";
  watcher.Stop();
  EXPECT_EQ(watcher.lastError(), "");
  sim.Stop();
}

}  // namespace
