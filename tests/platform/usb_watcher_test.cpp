// The watcher of real USB devices against a fake kernel tree whose device
// nodes lead to ptys: plugging in announces both ports, a re-enumeration under
// other tty names announces them again under the same numbers, unplugging
// withdraws them, and everything else in the prefix stays as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "platform/reg/port_announcer.h"
#include "platform/reg/registry_writer.h"
#include "platform/usb/usb_devices.h"
#include "platform/usb/usb_watcher.h"
#include "tests/platform/fake_usb_tree.h"
#include "tests/support/pty_pair.h"

namespace norvane::platform::test {
namespace {

constexpr char kVendor[] = "1a2b";
constexpr char kProduct[] = "3c4d";

// A pty pair whose slave stands in for a serial device.
using Pty = norvane::testsupport::PtyPair;

// The parse result is dereferenced unchecked, so these literals must stay well formed. The id is
// in upper case and kVendor and kProduct are in lower case, so the announcements below also depend
// on the two comparing equal.
UsbHandsetIds Ids() {
  std::string error;
  return *ParseUsbHandsetIds("1A2B:3C4D", "00", "02", &error);
}

// Loads system.reg afresh on each call, so it sees what the watcher has written by then. A
// registry that does not load and a value that is not there both give nullopt.
std::optional<std::string> Port(const std::string& prefix, const char* key) {
  std::string error;
  auto registry = RegistryWriter::Load(prefix + "/system.reg", &error);
  return registry ? registry->GetString(key, kPortValue) : std::nullopt;
}

// substr(3) drops "COM", so "COM4" reads dosdevices/com4. The error_code overload gives an empty
// path for a missing link instead of throwing, so this can be polled while the links are still
// changing.
std::string LinkOf(const std::string& prefix, const std::string& com) {
  std::error_code ignored;
  return std::filesystem::read_symlink(prefix + "/dosdevices/com" + com.substr(3), ignored)
      .string();
}

// The watcher works on its own thread: wait (boundedly) until it has caught up.
bool Eventually(const std::function<bool()>& done) {
  // 500 tries 10 ms apart bound the wait to about five seconds plus the time done() itself takes.
  // The call after the loop catches a change made during the last sleep.
  for (int i = 0; i < 500; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

class UsbWatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prefix_ = tree_.root() + "/prefix";
    // The device is in the tree from the start but has no ttys; a test plugs the handset in by
    // adding them to 1-1.
    tree_.AddUsbDevice("1-1", kVendor, kProduct);
  }
  std::optional<std::string> Data() const { return Port(prefix_, kFullDataKey); }
  std::optional<std::string> Modem() const { return Port(prefix_, kFullModemKey); }

  FakeUsbTree tree_;
  std::string prefix_;
};

TEST_F(UsbWatcherTest, AnnouncesReannouncesAndWithdrawsTheHandsetsPorts) {
  // Another key of the registry, and a port of something else, stay.
  std::filesystem::create_directories(prefix_ + "/dosdevices");
  {
    // The unnamed stream is closed at the end of the statement, so the file is complete on disk
    // before the watcher starts.
    std::ofstream(prefix_ + "/system.reg")
        << "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Other]\n\"Keep\"=\"me\"\n";
  }
  std::filesystem::create_symlink("/dev/null", prefix_ + "/dosdevices/com3");

  UsbWatcher watcher(Ids(), tree_.sysfs(), tree_.dev(), prefix_);
  std::string error;
  ASSERT_TRUE(watcher.Start(&error)) << error;
  EXPECT_FALSE(Data().has_value()) << "nothing is plugged in yet";

  Pty data1, modem1;
  tree_.AddTty("1-1", "00", "ttyACM0", data1.slave());
  tree_.AddTty("1-1", "02", "ttyACM1", modem1.slave());
  // The two values may appear one after the other, so both are awaited. ASSERT is needed because
  // the next lines dereference them.
  ASSERT_TRUE(Eventually([&] { return Data().has_value() && Modem().has_value(); }));
  const std::string dataCom = *Data();
  const std::string modemCom = *Modem();
  EXPECT_EQ(dataCom, "COM4") << "COM3 is taken by another device's link";
  EXPECT_EQ(modemCom, "COM5");
  EXPECT_EQ(LinkOf(prefix_, dataCom), tree_.dev() + "/ttyACM0");
  EXPECT_EQ(LinkOf(prefix_, modemCom), tree_.dev() + "/ttyACM1");

  // Restarting into its loader, the handset goes and comes back as other ttys.
  tree_.RemoveTty("ttyACM0");
  tree_.RemoveTty("ttyACM1");
  // Waiting here makes the removal a step of its own. Without it the watcher might see the old
  // ttys already replaced by the new ones and never withdraw anything.
  ASSERT_TRUE(Eventually([&] { return !Data().has_value() && !Modem().has_value(); }));
  EXPECT_FALSE(std::filesystem::exists(prefix_ + "/dosdevices/com4"));
  Pty data2, modem2;
  // The modem's interface 02 now comes first and under the lower tty name, so numbers given by
  // arrival or by name would swap the ports. Data moves from ttyACM0 to ttyACM3 and must still be
  // COM4.
  tree_.AddTty("1-1", "02", "ttyACM2", modem2.slave());
  tree_.AddTty("1-1", "00", "ttyACM3", data2.slave());
  ASSERT_TRUE(Eventually([&] {
    return Data() == dataCom && Modem() == modemCom &&
           LinkOf(prefix_, dataCom) == tree_.dev() + "/ttyACM3";
  })) << "the same device keeps its numbers";
  EXPECT_EQ(LinkOf(prefix_, modemCom), tree_.dev() + "/ttyACM2");

  // Unplugged.
  tree_.RemoveTty("ttyACM2");
  tree_.RemoveTty("ttyACM3");
  ASSERT_TRUE(Eventually([&] { return !Data().has_value() && !Modem().has_value(); }));
  // Port asks for kPortValue, and the other key was given only "Keep", so the watcher must not
  // have put a port there.
  EXPECT_EQ(Port(prefix_, "HKEY_LOCAL_MACHINE\\Other").value_or(""), "");
  std::string e;
  EXPECT_EQ(RegistryWriter::Load(prefix_ + "/system.reg", &e)
                ->GetString("HKEY_LOCAL_MACHINE\\Other", "Keep"),
            "me");
  EXPECT_EQ(std::filesystem::read_symlink(prefix_ + "/dosdevices/com3"), "/dev/null");
  EXPECT_EQ(watcher.lastError(), "");
}

TEST_F(UsbWatcherTest, StopWithdrawsWhatItAnnounced) {
  Pty data, modem;
  tree_.AddTty("1-1", "00", "ttyACM0", data.slave());
  tree_.AddTty("1-1", "02", "ttyACM1", modem.slave());
  {
    // Both ttys are still in the tree when this scope ends, so the withdrawal must come from the
    // watcher's destruction and not from an unplug. The checks after the scope do not wait, so it
    // must be finished when the destructor returns.
    UsbWatcher watcher(Ids(), tree_.sysfs(), tree_.dev(), prefix_);
    std::string error;
    ASSERT_TRUE(watcher.Start(&error)) << error;
    EXPECT_EQ(Data(), "COM3") << "what is plugged in at start is announced at once";
    EXPECT_EQ(Modem(), "COM4");
  }
  EXPECT_FALSE(Data().has_value());
  // is_symlink looks at the link itself, whereas exists would follow it and miss one whose target
  // is gone.
  EXPECT_FALSE(std::filesystem::is_symlink(prefix_ + "/dosdevices/com3"));
}

struct IgnoredCase {
  const char* name;
  const char* vendor;
  const char* interface;
};

class UsbWatcherIgnores : public UsbWatcherTest,
                          public ::testing::WithParamInterface<IgnoredCase> {};

// Each case is wrong in one point: the first has a data interface but a foreign vendor, the second
// has the handset's ids but interface 01, which is neither data nor modem. The plain tty adds a
// port that belongs to no USB device.
TEST_P(UsbWatcherIgnores, OtherDevicesAndInterfaces) {
  const IgnoredCase& c = GetParam();
  tree_.AddUsbDevice("2-1", c.vendor, kProduct);
  Pty pty;
  tree_.AddTty("2-1", c.interface, "ttyUSB0", pty.slave());
  tree_.AddPlainTty("ttyS0", pty.slave());
  UsbWatcher watcher(Ids(), tree_.sysfs(), tree_.dev(), prefix_);
  std::string error;
  ASSERT_TRUE(watcher.Start(&error)) << error;
  // There is no event to wait for when nothing should appear, so a further scan is asked for
  // before looking.
  watcher.Rescan();
  EXPECT_FALSE(Data().has_value());
  EXPECT_FALSE(Modem().has_value());
}

INSTANTIATE_TEST_SUITE_P(, UsbWatcherIgnores,
                         ::testing::Values(IgnoredCase{"OtherVendor", "ffff", "00"},
                                           IgnoredCase{"OtherInterface", kVendor, "01"}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(UsbDevicesTest, ListsUsbTtysWithIdsAndInterfaces) {
  FakeUsbTree tree;
  tree.AddUsbDevice("1-1", "1A2B", kProduct);
  tree.AddTty("1-1", "02", "ttyACM1", "/dev/null");
  tree.AddPlainTty("ttyS0", "/dev/null");
  const auto devices = ListUsbSerialDevices(tree.sysfs(), tree.dev());
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_EQ(devices[0].name, "ttyACM1");
  EXPECT_EQ(devices[0].vendor, "1a2b") << "ids are read in lower case";
  EXPECT_EQ(devices[0].interface, "02");
  EXPECT_EQ(devices[0].node, tree.dev() + "/ttyACM1");
  EXPECT_TRUE(devices[0].nodePresent);
}

struct IdsCase {
  const char* id;
  const char* data;
  const char* modem;
  bool valid;
};

class UsbIdsParse : public ::testing::TestWithParam<IdsCase> {};

TEST_P(UsbIdsParse, AcceptsOnlyWellFormedSettings) {
  const IdsCase& c = GetParam();
  std::string error;
  const auto ids = ParseUsbHandsetIds(c.id, c.data, c.modem, &error);
  EXPECT_EQ(ids.has_value(), c.valid) << error;
  // A refusal must name a setting by its variable's prefix, so the user can tell what to correct.
  if (!c.valid) {
    EXPECT_NE(error.find("NORVANE_USB_"), std::string::npos) << error;
  }
}

// The refused rows break one rule each: no colon, a product of three digits, a "g" that is no hex
// digit, an interface of one digit, and the same interface for data and modem.
INSTANTIATE_TEST_SUITE_P(, UsbIdsParse,
                         ::testing::Values(IdsCase{"1a2b:3C4D", "00", "02", true},
                                           IdsCase{"", "00", "02", true},
                                           IdsCase{"1a2b3c4d", "00", "02", false},
                                           IdsCase{"1a2b:3c4", "00", "02", false},
                                           IdsCase{"1a2g:3c4d", "00", "02", false},
                                           IdsCase{"1a2b:3c4d", "0", "02", false},
                                           IdsCase{"1a2b:3c4d", "00", "00", false}));

}  // namespace
}  // namespace norvane::platform::test
