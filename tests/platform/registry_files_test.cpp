// The registry file as a hostile or careless machine leaves it: very large,
// not a regular file, or changed between two reads. Port discovery must come
// to its end in its usual time, and see a port that is announced meanwhile.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

#include "link/port_discovery.h"
#include "platform/clock/virtual_clock.h"
#include "platform/notes/end_notes.h"
#include "platform/prefix/machine_prefix.h"
#include "platform/reg/registry.h"
#include "platform/reg/registry_file.h"
#include "tests/link/support.h"

namespace {

using namespace norvane;
using namespace norvane::platform;
using norvane::linktest::TempPrefix;
using norvane::linktest::WriteWholeFile;

constexpr char kShortDataKey[] = "[HKEY_LOCAL_MACHINE\\Enum\\R32\\DATA]\n";

// A registry of about `bytes` bytes of values in a key that discovery never
// reads, with the port as the last value discovery reads in a pass.
std::string LargeRegistry(std::size_t bytes) {
  std::string text = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\Cache]\n";
  text.reserve(bytes + 256);
  char line[96];
  for (unsigned i = 0; text.size() < bytes; ++i) {
    const int n = std::snprintf(line, sizeof line,
                                "\"Entry%07u\"=\"0123456789abcdef0123456789abcdef01234567\"\n", i);
    text.append(line, static_cast<std::size_t>(n));
  }
  text += kShortDataKey;
  text += "\"Port063\"=\"COM7\"\n";
  return text;
}

class RegistryFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(MachinePrefix::Ensure());
    ClearEndNotes();
  }
  void TearDown() override { ClearEndNotes(); }
  std::string file() const { return MachinePrefix::RegistryFile(); }

  TempPrefix prefix_;
};

TEST_F(RegistryFiles, DiscoveryEndsInItsUsualTimeWhateverTheFile) {
  struct Case {
    const char* name;
    std::function<bool(const std::string& file)> make;
    std::uint8_t port;
    std::uint64_t maxVirtualMs;  // since discovery started
    double maxRealSeconds;
    const char* note;  // a part of the note left for the end of the run
  } cases[] = {
      {"8 MB of values in a key not searched",
       [](const std::string& f) { return WriteWholeFile(f, LargeRegistry(8u << 20)); }, 7, 200,
       30.0, nullptr},
      {"a port in a file above the size limit",
       [](const std::string& f) {
         const std::string text =
             std::string("REGEDIT4\n") + kShortDataKey + "\"Port000\"=\"COM7\"\n";
         return WriteWholeFile(f, text) && truncate(f.c_str(), (65 << 20)) == 0;
       },
       0, 12000, 30.0, "larger than 64 MiB"},
      {"a FIFO without a writer", [](const std::string& f) { return mkfifo(f.c_str(), 0600) == 0; },
       0, 12000, 30.0, "not a regular file"},
      {"a link to /dev/zero",
       [](const std::string& f) { return symlink("/dev/zero", f.c_str()) == 0; }, 0, 12000, 30.0,
       "not a regular file"},
      {"a folder", [](const std::string& f) { return mkdir(f.c_str(), 0700) == 0; }, 0, 12000, 30.0,
       "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    unlink(file().c_str());
    rmdir(file().c_str());
    ClearEndNotes();
    ASSERT_TRUE(c.make(file()));
    auto clock = std::make_shared<VirtualClock>();
    ScopedClock installed(clock);
    const auto realStart = std::chrono::steady_clock::now();
    const std::uint8_t port = link::DiscoverPort(link::DISCOVER_DATA, nullptr);
    const double real =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - realStart).count();
    EXPECT_EQ(port, c.port);
    EXPECT_LE(clock->Now(), c.maxVirtualMs);
    EXPECT_LE(real, c.maxRealSeconds);
    const auto notes = EndNotes();
    if (c.note == nullptr) {
      EXPECT_TRUE(notes.empty());
    } else {
      ASSERT_EQ(notes.size(), 1u) << "one note, however often the file was looked at";
      EXPECT_NE(notes[0].find(c.note), std::string::npos) << notes[0];
      EXPECT_NE(notes[0].find(file()), std::string::npos) << notes[0];
    }
  }
  unlink(file().c_str());
  rmdir(file().c_str());
}

// The port as discovery would read it now: Port000 of the short DATA key.
std::string PortNow() {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Enum\\R32\\DATA", 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return "<no key>";
  }
  char text[32] = {};
  DWORD size = sizeof text;
  const DWORD status =
      RegQueryValueEx(key, "Port000", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? std::string(text) : "<no value>";
}

std::string WithPort(const char* port) {
  return std::string("REGEDIT4\n") + kShortDataKey + "\"Port000\"=\"" + port + "\"\n";
}

TEST_F(RegistryFiles, AChangedFileIsReadAgain) {
  struct Case {
    const char* name;
    std::function<void(const std::string& file)> change;
  } cases[] = {
      {"replaced by rename",
       [](const std::string&) { SetRegistryValue("Enum\\R32\\DATA", "Port000", "COM6"); }},
      {"rewritten in place at once, same size",
       [](const std::string& f) { WriteWholeFile(f, WithPort("COM6")); }},
      {"rewritten in place long after, same size",
       [](const std::string& f) {
         const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};  // 2001
         utimensat(AT_FDCWD, f.c_str(), old, 0);
         PortNow();  // now read as a file left alone
         WriteWholeFile(f, WithPort("COM6"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteWholeFile(file(), WithPort("COM5")));
    EXPECT_EQ(PortNow(), "COM5");
    EXPECT_EQ(PortNow(), "COM5");
    c.change(file());
    EXPECT_EQ(PortNow(), "COM6");
  }
}

}  // namespace
