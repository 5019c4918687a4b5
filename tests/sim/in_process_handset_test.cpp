// The in-process adapter, with a fake device table and a fake host end: the
// model's timing under the virtual clock, announcements as registrations.
#include <gtest/gtest.h>

#include <map>

#include "norvane/settings.h"
#include "platform/reg/registry_writer.h"
#include "sim/in_process_handset.h"
#include "temp_dir.h"
#include "wire_builders.h"

namespace norvane::sim::test {
namespace {

// Tracks which ports exist now, in peers, apart from how often each was ever registered. The
// counter is not lowered on Unregister, so a test can tell a port that left and came back from one
// that stayed.
class FakeTable final : public DeviceTable {
 public:
  void Register(const std::string& name, platform::InProcessPeer* peer) override {
    peers[name] = peer;
    ++registrations[name];
  }
  void Unregister(const std::string& name) override { peers.erase(name); }
  std::map<std::string, platform::InProcessPeer*> peers;
  std::map<std::string, int> registrations;
};

// Stands for the program holding the open port: it collects what the handset sends. Take swaps the
// buffer out, so each call returns only the bytes since the one before, and an empty result means
// silence in between.
class FakeHost final : public platform::HostChannel {
 public:
  void SendToHost(const std::uint8_t* data, std::size_t size) override {
    received.insert(received.end(), data, data + size);
  }
  void Hangup() override { hungUp = true; }
  Bytes Take() {
    Bytes out;
    out.swap(received);
    return out;
  }
  Bytes received;
  bool hungUp = false;
};

class InProcessHandsetTest : public testing::Test {
 protected:
  void Write(const std::string& port, const Bytes& bytes) {
    // Looks the peer up for each write, because a reboot replaces the registrations. at() throws
    // for a port that is withdrawn, where operator[] would insert a null peer.
    table.peers.at(port)->OnHostWrite(bytes.data(), bytes.size());
  }
  void Write(const std::string& port, const std::string& text) { Write(port, ToBytes(text)); }

  platform::VirtualClock clock;
  FakeTable table;
  TempDir dir;
  // The host ends outlive the handset, as the serial ports that hold them do.
  FakeHost data, modem, other;
};

TEST_F(InProcessHandsetTest, RegistersItsPortsAndNamesThemInTheRegistry) {
  InProcessHandset handset(HandsetOptions{}, clock, table, dir.path());
  EXPECT_EQ(table.peers.count("COM5"), 1u);
  EXPECT_EQ(table.peers.count("COM6"), 1u);
  std::string error;
  auto registry = platform::RegistryWriter::Load(dir.path() + "/system.reg", &error);
  ASSERT_TRUE(registry) << error;
  EXPECT_EQ(registry->GetString(kFullDataKey, kPortValue), "COM5");
  EXPECT_EQ(registry->GetString(kFullModemKey, kPortValue), "COM6");
  EXPECT_TRUE(handset.errors().empty());
}

TEST_F(InProcessHandsetTest, AnswersThroughTheHostChannelAsTimeMoves) {
  InProcessHandset handset(HandsetOptions{}, clock, table);
  ASSERT_TRUE(table.peers.at("COM5")->OnHostOpen(data));
  EXPECT_TRUE(data.Take().empty()) << "the NAK comes when time moves, not inside the open";
  clock.Advance(1);
  EXPECT_EQ(data.Take(), Bytes{0x15});
  EXPECT_FALSE(table.peers.at("COM5")->OnHostOpen(other)) << "one handle at a time";
  Write("COM5", BlockFrame(1, CommandHeaderBytes("SH", "RST")));
  clock.Advance(100);
  // The reset header gets no answer byte, so the phase in the report is the evidence that it was
  // taken.
  EXPECT_TRUE(data.Take().empty());
  EXPECT_EQ(handset.report().phases.back(), "reset");
  table.peers.at("COM5")->OnHostClose();
  EXPECT_FALSE(handset.portOpen(PortKind::kData));
}

TEST_F(InProcessHandsetTest, TheRebootHangsUpTheHostAndRegistersThePortsAgain) {
  InProcessHandset handset(HandsetOptions{}, clock, table, dir.path());
  // Kept from before the reboot because the table entry is erased when the port is withdrawn. The
  // peer object itself must outlive its registration, as the late OnHostClose below still calls
  // it.
  platform::InProcessPeer* before = table.peers.at("COM6");
  ASSERT_TRUE(before->OnHostOpen(modem));
  Write("COM6", "AT" + std::string(settings::kAccessCode, settings::kAccessCodeLength) + "\r\n");
  Write("COM6", "reboot loader\r\n");
  EXPECT_NE(CleanAnswer(modem.Take()).find("\r\n>"), std::string::npos);
  // Binding the reference to a member of the temporary extends the life of the whole
  // HandsetOptions to the end of the test.
  const Timing& t = HandsetOptions{}.timing;
  clock.Advance(t.rebootDelayMs);
  EXPECT_TRUE(modem.hungUp);
  EXPECT_EQ(table.peers.count("COM6"), 0u);
  std::string error;
  // Withdrawing a port also takes its value out of the registry file, so discovery cannot find a
  // port that is away.
  EXPECT_FALSE(platform::RegistryWriter::Load(dir.path() + "/system.reg", &error)
                   ->GetString(kFullDataKey, kPortValue));
  before->OnHostClose();  // the host lets go of its dead handle late
  clock.Advance(t.restartMs);
  // One registration comes from the constructor and one from the restart.
  EXPECT_EQ(table.registrations["COM5"], 2);
  EXPECT_EQ(table.registrations["COM6"], 2);
  EXPECT_TRUE(handset.inLoader());
  ASSERT_TRUE(table.peers.at("COM5")->OnHostOpen(data));
  Write("COM5", BlockFrame(1, CommandHeaderBytes("VER", "Complete")));
  const std::string answer = CleanAnswer(data.Take());
  EXPECT_NE(answer.find(kDefaultVersionText), std::string::npos) << answer;
}

TEST_F(InProcessHandsetTest, PullsTheCableOutsideTheHostsWrite) {
  HandsetOptions options;
  options.faults.hangupAt = {1, 1};
  InProcessHandset handset(options, clock, table);
  ASSERT_TRUE(table.peers.at("COM6")->OnHostOpen(modem));
  Write("COM6", "AT" + std::string(settings::kAccessCode, settings::kAccessCodeLength) + "\r\n");
  Write("COM6", "reboot loader\r\n");
  // Long enough for the withdrawal and the restart, so COM5 below is the port registered again
  // after the reboot.
  clock.Advance(10000);
  ASSERT_TRUE(table.peers.at("COM5")->OnHostOpen(data));
  Bytes header = MakeImage("ARM1", 0, 0);
  Write("COM5", BlockFrame(1, header.data(), 128));
  EXPECT_FALSE(data.hungUp) << "not from inside the device's write";
  EXPECT_EQ(table.peers.count("COM5"), 1u);
  // Moves no time but runs what is already due. The hangup is queued during the write and carried
  // out here, so the host is not called back from within its own OnHostWrite.
  clock.Advance(0);
  EXPECT_TRUE(data.hungUp);
  // The cable carries both ports: COM6 goes too, though the frame that set off the fault came in
  // on COM5.
  EXPECT_TRUE(table.peers.empty());
  EXPECT_EQ(handset.report().outcome, Outcome::kUnplugged);
}

TEST_F(InProcessHandsetTest, RefusesToOpenAnUnopenablePort) {
  HandsetOptions options;
  options.faults.unopenable = PortKind::kModem;
  InProcessHandset handset(options, clock, table);
  // An unopenable port is still registered, or at() would throw here; only the open itself is
  // refused.
  EXPECT_FALSE(table.peers.at("COM6")->OnHostOpen(modem));
  EXPECT_TRUE(table.peers.at("COM5")->OnHostOpen(data));
}

TEST_F(InProcessHandsetTest, UnregistersItsPortsWhenDestroyed) {
  { InProcessHandset handset(HandsetOptions{}, clock, table, dir.path()); }
  // The inner scope has ended the handset's life, and its destructor must have taken both ports
  // out of the table.
  EXPECT_TRUE(table.peers.empty());
  std::string error;
  auto registry = platform::RegistryWriter::Load(dir.path() + "/system.reg", &error);
  // The registry file stays behind and still loads; only the port values are removed from it.
  ASSERT_TRUE(registry);
  EXPECT_FALSE(registry->GetString(kFullModemKey, kPortValue));
  clock.Advance(60000);  // no longer a timed source of the clock
}

}  // namespace
}  // namespace norvane::sim::test
