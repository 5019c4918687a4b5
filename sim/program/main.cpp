// hv82tl-sim: the simulated HV82TL handset for the demo and the end-to-end
// tests. See --help.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "norvane/settings.h"
#include "platform/clock/real_clock.h"
#include "platform/prefix/machine_prefix.h"
#include "sim/driver/usb_driver.h"
#include "sim/package_reference.h"
#include "sim/program/cli_options.h"
#include "sim/program/pty_handset.h"
#include "sim/report_json.h"

namespace {

using namespace norvane;
using namespace norvane::sim;

// Zero until a stop is asked for, then the number of the latest signal. The handler does nothing
// but store it; the loop in main reads it between passes.
volatile sig_atomic_t stopSignal = 0;

void OnStopSignal(int signal) {
  stopSignal = signal;
}

// SIGINT and SIGTERM only set the flag, so main still gets to withdraw the ports and write the
// report. With SIGPIPE ignored, a write to a closed pipe returns an error instead of killing the
// process before that clean-up.
void InstallSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "hv82tl-sim: %s\n", message.c_str());
  return 1;
}

bool WriteText(const std::string& path, const std::string& text, std::string* error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Buffered text may reach the file only at the close, so a full disk can first show here and the
  // stream is tested afterwards. A failed open leaves the stream failed too and ends in the same
  // test.
  out.close();
  if (!out) {
    *error = "cannot write " + path;
    return false;
  }
  return true;
}

// The report is written when the handset ends, perhaps after a version-up of
// twenty minutes: a path it could not be written to is found out now.
bool CheckReportPath(const std::string& path, std::string* error) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    *error = "cannot write the report " + path + ": it is a directory";
    return false;
  }
  const std::size_t slash = path.rfind('/');
  // "r.json" gives ".", "/r.json" gives "/" and "out/r.json" gives "out".
  const std::string folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const bool found = stat(folder.c_str(), &st) == 0;
  // ENOENT and ENOTDIR go on to the plainer message below. errno is looked at only when the stat
  // just above has failed.
  if (!found && errno != ENOENT && errno != ENOTDIR) {
    *error = "cannot write the report " + path + ": " + std::strerror(errno);
    return false;
  }
  if (!found || !S_ISDIR(st.st_mode)) {
    *error = "cannot write the report " + path + ": its folder " + folder + " does not exist";
    return false;
  }
  // Creating a file in a folder takes both write and search permission on it.
  if (access(folder.c_str(), W_OK | X_OK) != 0) {
    *error = "cannot write the report " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

std::string DefaultPackage() {
#ifdef NORVANE_SIM_DEFAULT_PACKAGE
  return NORVANE_SIM_DEFAULT_PACKAGE;
#else
  return "";
#endif
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  auto parsed = ParseProgramOptions(std::vector<std::string>(argv + 1, argv + argc), &error);
  if (!parsed) {
    std::fprintf(stderr, "hv82tl-sim: %s\n", error.c_str());
    return 2;
  }
  ProgramOptions options = *parsed;
  if (options.help) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("hv82tl-sim %s\n", settings::kProgramVersion);
    return 0;
  }

  if (!options.report.empty() && !CheckReportPath(options.report, &error)) return Fail(error);

  if (options.package.empty()) options.package = DefaultPackage();
  if (options.package.empty()) {
    return Fail("no package to compare with: give --package FILE");
  }
  auto package = LoadPackageReference(options.package, &error);
  if (!package) return Fail(error);
  // The package must be loaded by now, because a relation becomes a version text by way of the
  // package's own. A relation wins over a text that was given; with neither, the handset gets the
  // text for kOlder.
  if (options.relation) {
    options.handset.versionText = VersionTextFor(*options.relation, package->versionText);
  } else if (!options.versionTextGiven) {
    options.handset.versionText = VersionTextFor(VersionRelation::kOlder, package->versionText);
  }

  auto clock = platform::RealClock::FromEnvironment();
  platform::InstallClock(clock);
  clock->TightenTimerSlack();  // the handset's loop waits in ppoll by this clock
  // The prefix another user can write is the wizard's refusal too: the
  // simulated handset does not announce itself there.
  if (!platform::PrefixIsPrivate(&error)) {
    std::fprintf(stderr, "hv82tl-sim: %s\n", error.c_str());
    return 3;
  }
  UsbDriver driver(platform::MachinePrefix::Root(), options.handset.faults.keys);
  if (!driver.Prepare(&error)) return Fail("the machine prefix is not writable: " + error);

  // Comes before Start, so that a signal during the announcements stays in the flag and ends the
  // loop before its first pass.
  InstallSignals();
  PtyHandset handset(options.handset, driver, *clock, clock->scale(), options.exitAfterFinalize);
  if (!handset.Start(&error)) {
    // One port may already be registered when a later one fails.
    handset.Stop();
    return Fail(error);
  }
  // Written only after Start has succeeded, so whoever waits for this file finds the ports
  // registered. With dataPort 5 the second line reads "data=COM5".
  if (!options.readyFile.empty()) {
    std::string ready = "prefix=" + driver.prefix() + "\n";
    ready += "data=COM" + std::to_string(options.handset.dataPort) + "\n";
    ready += "modem=COM" + std::to_string(options.handset.modemPort) + "\n";
    ready += "pid=" + std::to_string(::getpid()) + "\n";
    if (!WriteText(options.readyFile, ready, &error)) {
      handset.Stop();
      return Fail(error);
    }
  }

  std::string endedBy;
  int status = 0;
  // An empty endedBy means the run goes on. A pass waits for the host at most 10 ms, which bounds
  // the delay when a signal lands just after the check. A failed pass leaves the loop instead of
  // returning, so the ports are still withdrawn and the report is written, with status 1.
  while (endedBy.empty()) {
    if (stopSignal != 0) {
      endedBy = stopSignal == SIGINT ? "SIGINT" : "SIGTERM";
    } else if (!handset.Pass(10, &error)) {
      std::fprintf(stderr, "hv82tl-sim: %s\n", error.c_str());
      endedBy = "error: " + error;
      status = 1;
    } else if (handset.finished()) {
      endedBy = handset.report().outcome == Outcome::kUnplugged ? "unplugged" : "finalized";
    }
  }
  handset.Stop();

  if (!options.report.empty()) {
    ReportSetting setting{&*package, endedBy, options.handset.versionText};
    if (!WriteText(options.report, ReportJson(handset.report(), setting), &error)) {
      return Fail(error);
    }
  }
  return status;
}
