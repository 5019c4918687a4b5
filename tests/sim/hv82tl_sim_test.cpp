// hv82tl-sim from the outside: a client opens the ports it registered, as the
// wizard would, and gets the loader's NAK and the version answer over real
// ptys; the program's own command line and report.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "norvane/settings.h"
#include "platform/reg/registry_writer.h"
#include "sim/driver/usb_driver.h"
#include "temp_dir.h"
#include "test_package.h"
#include "tests/support/read_file.h"

// Starts the simulator as a separate process and talks to it only through its command line,
// registry file, device links, ptys and report. RunSim covers runs that end at once, such as help
// and errors. The fixture covers long runs: SetUp writes a package, Start spawns the program and
// waits for its ready file, and the tests then find each port through the registry as a client
// would. Stop ends the process and returns the report, which may be read only after the exit. pid_
// holds the running child and is -1 once it has been reaped, which TearDown relies on.
extern char** environ;

namespace norvane::sim::test {
namespace {

// Real-time waits of this test are bounded by poll() time-outs; nothing here
// depends on how long they take, only on their bound.
void Pause(int ms) {
  ::poll(nullptr, 0, ms);
}

struct ProgramRun {
  int status = -1;
  std::string out, err;
};

// Runs hv82tl-sim to its end, collecting its output.
ProgramRun RunSim(const std::vector<std::string>& args) {
  TempDir dir;
  const std::string out = dir.path() + "/out", err = dir.path() + "/err";
  // The path macro is a string literal and joins with the quotes around it. Each argument is put
  // in single quotes for the shell, so none may contain one.
  std::string command = "'" HV82TL_SIM_PATH "'";
  for (const auto& a : args) command += " '" + a + "'";
  command += " >" + out + " 2>" + err;
  ProgramRun run;
  const int status = std::system(command.c_str());
  // WEXITSTATUS has a meaning only after a normal exit; otherwise the status is -1, which no test
  // expects.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = testsupport::ReadFile(out);
  run.err = testsupport::ReadFile(err);
  return run;
}

TEST(Hv82tlSimProgramTest, HelpAndClearErrors) {
  const ProgramRun help = RunSim({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--package FILE"), std::string::npos);
  EXPECT_NE(help.out.find("--hangup-at"), std::string::npos);
  EXPECT_NE(help.out.find("Exit status: 0"), std::string::npos) << help.out;

  // --version follows every tool: it prints the version and takes no value;
  // the handset's version against the package is --handset-version.
  const ProgramRun version = RunSim({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("hv82tl-sim ") + settings::kProgramVersion + "\n");
  const ProgramRun relation = RunSim({"--handset-version", "later"});
  // A bad command line ends with 2; an unusable prefix or package, checked further down, ends with
  // 1.
  EXPECT_EQ(relation.status, 2);
  EXPECT_NE(relation.err.find("not older, same or newer"), std::string::npos) << relation.err;

  const ProgramRun unknown = RunSim({"--fault", "meteor"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("unknown fault name 'meteor'"), std::string::npos) << unknown.err;

  TempDir dir;
  const std::string blocker = dir.path() + "/file";
  std::ofstream(blocker) << "x";
  const std::string package = dir.path() + "/package.bin";
  // The package is well formed, so that the prefix is what the run fails on.
  const Bytes bytes = MakePackage(MakeImage("ARM1", 0, 1), MakeImage("SHNF", 0x100000, 1));
  std::ofstream(package, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  ::setenv("NORVANE_PREFIX", (blocker + "/prefix").c_str(), 1);
  // The child inherits the variable set just above; it is unset straight after so that the next
  // run does not see it.
  const ProgramRun unwritable = RunSim({"--package", package});
  ::unsetenv("NORVANE_PREFIX");
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_NE(unwritable.err.find("prefix is not writable"), std::string::npos) << unwritable.err;

  const ProgramRun missing = RunSim({"--package", dir.path() + "/none.bin"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("cannot read the package"), std::string::npos) << missing.err;
}

// The client end of one port, opened the way the wizard opens a COM port.
class Port {
 public:
  // O_NOCTTY keeps the pty from becoming the controlling terminal of the test process.
  explicit Port(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY)) {
    termios tio{};
    // Raw mode is needed for binary traffic: a terminal in its usual mode would echo, translate
    // line ends, hold input back until a line is complete, and treat bytes such as 0x15 as editing
    // keys.
    if (fd_ >= 0 && ::tcgetattr(fd_, &tio) == 0) {
      ::cfmakeraw(&tio);
      ::tcsetattr(fd_, TCSANOW, &tio);
    }
  }
  ~Port() {
    // Closing is also how a test lets go of the port, so the braces around a Port decide when the
    // simulator sees the host leave.
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  void Write(const Bytes& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      // A pty may take only part of the bytes, so writing goes on from where the last call
      // stopped.
      const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n <= 0) return;
      done += static_cast<std::size_t>(n);
    }
  }
  // Reads until `tail` has arrived or `ms` passed; returns everything read.
  Bytes ReadUntil(const std::string& tail, int ms) {
    Bytes got;
    // Time is counted in passes of 20 ms, even when poll returns early with data, so 5000 allows
    // at most 250 passes.
    for (int waited = 0; waited < ms; waited += 20) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) > 0 && (p.revents & POLLIN)) {
        std::uint8_t buffer[2048];
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n > 0) got.insert(got.end(), buffer, buffer + n);
      }
      // Searches all that was read so far, because the tail may be split over two reads.
      if (std::string(got.begin(), got.end()).find(tail) != std::string::npos) break;
    }
    return got;
  }

 private:
  int fd_;
};

class Hv82tlSimTest : public testing::Test {
 protected:
  void SetUp() override {
    package_ = dir_.path() + "/package.bin";
    // 0xFC0000 / 1024 is 16128 blocks; the one added gives room for the version text that starts
    // at that offset.
    Bytes second = MakeImage("SHNF", 0, 0xFC0000 / 1024 + 1);
    // Clears 128 bytes first, so that the shorter version text is followed by zeros and not by
    // image data.
    std::fill(second.begin() + 0xFC0000, second.begin() + 0xFC0080, 0);
    const std::string version = "HV82TL Version 2 Revision 15 Release 3 $Change: 4800 $";
    std::copy(version.begin(), version.end(), second.begin() + 0xFC0000);
    const Bytes bytes = MakePackage(MakeImage("ARM1", 0, 4), second);
    std::ofstream(package_, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  void TearDown() override {
    // Reached with a live child only when a test ended early; SIGKILL cannot be ignored, and
    // waitpid keeps it from staying behind as a zombie.
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  void Start(std::vector<std::string> args) {
    const std::string prefixEnv = "NORVANE_PREFIX=" + prefix();
    const std::string scaleEnv = "NORVANE_TIME_SCALE=20";
    std::vector<std::string> argv = {HV82TL_SIM_PATH, "--package", package_,   "--timing", "fast",
                                     "--ready-file",  ready(),     "--report", report()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    // The pointers lead into the strings of argv, which must therefore not change or go away
    // before the spawn. posix_spawn finds the end of the list by its null.
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    std::vector<std::string> env = {prefixEnv, scaleEnv};
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string var = *e;
      // Leaves out inherited NORVANE_ variables, so that settings of the machine running the tests
      // cannot replace the two given above.
      if (var.rfind("NORVANE_", 0) != 0) env.push_back(var);
    }
    std::vector<char*> cenv;
    for (auto& e : env) cenv.push_back(e.data());
    cenv.push_back(nullptr);
    ASSERT_EQ(::posix_spawn(&pid_, HV82TL_SIM_PATH, nullptr, nullptr, cargv.data(), cenv.data()),
              0);
    // Generous: under the sanitizers the package check alone takes seconds.
    for (int i = 0; i < 3000 && ::access(ready().c_str(), F_OK) != 0; ++i) Pause(20);
    // The loop also ends after 3000 pauses of 20 ms, about a minute, so this tells ready from
    // timed out.
    ASSERT_EQ(::access(ready().c_str(), F_OK), 0) << "hv82tl-sim never got ready";
  }

  // Stops the simulator as a user would and returns its report.
  std::string Stop() {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // The process is reaped and its number may be used again, so TearDown must not signal it.
    pid_ = -1;
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    return testsupport::ReadFile(report());
  }

  // The port that the driver stand-in names under `key`, as the wizard finds it.
  std::string Device(const char* key) {
    std::string error;
    auto registry = platform::RegistryWriter::Load(prefix() + "/system.reg", &error);
    // A registry that cannot be loaded counts as a port not announced, which lets WaitForDevice
    // simply try again.
    if (!registry) return "";
    auto name = registry->GetString(key, kPortValue);
    if (!name || name->compare(0, 3, "COM") != 0) return "";
    // COM5 becomes dosdevices/com5: the number is kept and the link name is in lower case.
    return prefix() + "/dosdevices/com" + name->substr(3);
  }
  // When the link of the port under `key` was made: a port announced again
  // gets a new link, though perhaps to a tty of the same number.
  std::string LinkStamp(const char* key) {
    const std::string device = Device(key);
    struct stat st {};
    // lstat looks at the link itself; stat would follow it to the tty and miss that the link was
    // replaced.
    if (device.empty() || ::lstat(device.c_str(), &st) != 0) return "";
    // An inode number can be reused for the new link, so the change time down to nanoseconds goes
    // with it.
    return std::to_string(st.st_ino) + ":" + std::to_string(st.st_ctim.tv_sec) + "." +
           std::to_string(st.st_ctim.tv_nsec);
  }
  // Waits until the port under `key` is announced with a link other than `old`.
  std::string WaitForDevice(const char* key, const std::string& old = "") {
    // Gives up after 500 pauses of 20 ms, about ten seconds, and then returns an empty stamp.
    for (int i = 0; i < 500; ++i) {
      const std::string stamp = LinkStamp(key);
      if (!stamp.empty() && stamp != old) return stamp;
      Pause(20);
    }
    return "";
  }

  std::string prefix() const { return dir_.path() + "/prefix"; }
  std::string ready() const { return dir_.path() + "/ready"; }
  std::string report() const { return dir_.path() + "/report.json"; }

  TempDir dir_;
  std::string package_;
  pid_t pid_ = -1;
};

TEST_F(Hv82tlSimTest, AClientGetsTheNakAndTheVersionAnswerOnTheRegisteredPorts) {
  Start({});
  // Kept to tell the link made after the reboot from this one, since both may have the same name.
  const std::string firstData = WaitForDevice(kFullDataKey);
  ASSERT_FALSE(firstData.empty());
  {
    Port data(Device(kFullDataKey));
    ASSERT_TRUE(data.ok());
    const Bytes nak = data.ReadUntil("\x15", 5000);
    ASSERT_FALSE(nak.empty());
    EXPECT_EQ(nak.back(), 0x15);
    data.Write(BlockFrame(1, CommandHeaderBytes("SH", "RST")));
  }
  {
    Port modem(Device(kFullModemKey));
    ASSERT_TRUE(modem.ok());
    // The access code is built from its pointer and length, so it need not end in a zero.
    modem.Write(
        ToBytes("AT" + std::string(settings::kAccessCode, settings::kAccessCodeLength) + "\r\n"));
    modem.Write(ToBytes("reboot loader\r\n"));
    const Bytes answer = modem.ReadUntil("\r\n>", 5000);
    EXPECT_NE(std::string(answer.begin(), answer.end()).find("\r\n>"), std::string::npos);
  }
  // The handset goes away and comes back in its loader.
  ASSERT_FALSE(WaitForDevice(kFullDataKey, firstData).empty());
  {
    Port data(Device(kFullDataKey));
    ASSERT_TRUE(data.ok());
    EXPECT_FALSE(data.ReadUntil("\x15", 5000).empty());
    // A header block with VER asks for the version; the text that comes back ends with >>>.
    data.Write(BlockFrame(1, CommandHeaderBytes("VER", "Complete")));
    const Bytes answer = data.ReadUntil(">>>", 5000);
    const std::string text = CleanAnswer(answer);
    // The package says Release 3; without --handset-version the handset reports the release before
    // it.
    EXPECT_NE(text.find("HV82TL Version 2 Revision 15 Release 2 "), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 3), ">>>");
  }
  const std::string report = Stop();
  EXPECT_NE(report.find("\"outcome\": \"no-version-up\""), std::string::npos) << report;
  EXPECT_NE(report.find("\"ended_by\": \"SIGTERM\""), std::string::npos);
  EXPECT_NE(report.find("\"version\""), std::string::npos);
  // The report shows the access command with its code starred out and its line end escaped; the
  // next check makes sure the code appears nowhere else.
  EXPECT_NE(report.find("AT**************\\r\\n"), std::string::npos) << report;
  EXPECT_EQ(report.find(std::string(settings::kAccessCode, settings::kAccessCodeLength)),
            std::string::npos);
  EXPECT_TRUE(Device(kFullDataKey).empty()) << "ports unregistered at exit";
  EXPECT_NE(::access((prefix() + "/dosdevices/com5").c_str(), F_OK), 0);
}

TEST_F(Hv82tlSimTest, EndsByItselfOnceFinalisedAndTheHostLetsGo) {
  Start({});
  ASSERT_FALSE(WaitForDevice(kFullModemKey).empty());
  {
    Port modem(Device(kFullModemKey));
    ASSERT_TRUE(modem.ok());
    modem.Write(
        ToBytes("AT" + std::string(settings::kAccessCode, settings::kAccessCodeLength) + "\r\n"));
    modem.Write(ToBytes("downloadfinalize\r\n"));
    const Bytes answer = modem.ReadUntil("\r\n>", 5000);
    EXPECT_NE(std::string(answer.begin(), answer.end()).find("\r\n>"), std::string::npos);
  }
  // Stays -1 if the child never ends, and WIFEXITED is false for -1, so a time-out fails the check
  // below.
  int status = -1;
  // With WNOHANG waitpid returns 0 while the child runs; the call that returns otherwise has
  // reaped it and filled in the status.
  for (int i = 0; i < 500 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i) Pause(20);
  ASSERT_TRUE(WIFEXITED(status)) << "hv82tl-sim still runs";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  pid_ = -1;
  // The new variable already hides the method of the same name here, hence this->.
  const std::string report = testsupport::ReadFile(this->report());
  EXPECT_NE(report.find("\"outcome\": \"finalized\""), std::string::npos) << report;
  EXPECT_NE(report.find("\"ended_by\": \"finalized\""), std::string::npos) << report;
  EXPECT_TRUE(Device(kFullModemKey).empty()) << "ports unregistered at exit";
}

TEST_F(Hv82tlSimTest, APortThatCannotBeOpenedIsStillAnnounced) {
  Start({"--unopenable", "data"});
  // No waiting is needed: Start returned after the ready file appeared, and the port must be
  // registered by then.
  const std::string device = Device(kFullDataKey);
  ASSERT_FALSE(device.empty());
  Port data(device);
  EXPECT_FALSE(data.ok());
  Port modem(Device(kFullModemKey));
  // The other port still opens, so the fault touches only the one named.
  EXPECT_TRUE(modem.ok());
  // The report is not needed, but Stop also checks that the program exits with 0.
  Stop();
}

}  // namespace
}  // namespace norvane::sim::test
