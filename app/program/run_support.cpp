/*
 * Brackets one run of the wizard. Begin fixes the restriction on handsets, reads the USB ids,
 * starts the watcher when an id is known and registers how the support log's header is made. End
 * gathers the cause of a failure, stops the watcher, closes the log and reports to the given
 * stream. The watcher is the only state kept between the two; the rest is handed to the platform's
 * own records.
 */
#include "app/program/run_support.h"

#include <vector>

#include "app/norvane_app.h"
#include "app/program/command_line.h"
#include "app/program/usb_settings.h"
#include "norvane/settings.h"
#include "platform/diag/failure_cause.h"
#include "platform/diag/port_diagnosis.h"
#include "platform/diag/support_log.h"
#include "platform/prefix/machine_prefix.h"

namespace norvane::app {

RunSupport::RunSupport() = default;

// Covers a run that never reaches End. After End the watcher is still held, so it is stopped a
// second time here.
RunSupport::~RunSupport() {
  if (watcher_) watcher_->Stop();
}

bool RunSupport::Begin(std::string* error) {
  platform::RestrictToSimulatedHandsets(settings::kSyntheticPackage);
  // Malformed settings are the one thing that makes Begin fail; a watcher that does not start does
  // not.
  const auto ids = UsbIdsOfThisRun(error);
  if (!ids) return false;
  std::vector<std::string> header = {
      std::string("norvane ") + settings::kProgramVersion,
      "machine prefix: " + platform::MachinePrefix::Root(),
  };
  // Clears the port records before the watcher can start, so that this run's notes do not mix with
  // older ones.
  platform::ForgetPortsUsed();
  platform::SetPortsAnnouncedBy({});
  if (ids->known()) {
    header.push_back("handset's USB id " + ids->vendor + ":" + ids->product + ", interfaces " +
                     ids->dataInterface + " (data) and " + ids->modemInterface + " (modem)");
    watcher_ = std::make_unique<platform::UsbWatcher>(
        *ids, platform::SysfsRoot(), platform::DevRoot(), platform::MachinePrefix::Root());
    std::string why;
    if (!watcher_->Start(&why)) {
      // The registry is then read as it stands, as without an id.
      std::fprintf(stderr, "norvane: the handset's ports are not announced by themselves: %s\n",
                   why.c_str());
      header.push_back("watcher not running: " + why);
      // Without the object, End and the destructor have no watcher to stop or to ask for an error.
      watcher_.reset();
    } else {
      platform::SetPortsAnnouncedBy("USB device " + ids->vendor + ":" + ids->product +
                                    " on interface " + ids->dataInterface + " (data) and " +
                                    ids->modemInterface + " (modem)");
    }
  } else {
    header.push_back("handset's USB id not set: the ports are read from system.reg as they are");
  }
  // The package's version takes a whole check of the package to read: it is
  // read when the log starts (the version check), not while the first page
  // waits to be shown.
  platform::SetSupportLogHeaderMaker([header = std::move(header)] {
    std::vector<std::string> lines = header;
    // Inserting at position 1 needs at least one line in the header; Begin puts two there. The
    // package thus stands between the program's version and the machine prefix. The insertion goes
    // into a copy, so the kept header stays unchanged.
    lines.insert(lines.begin() + 1,
                 "package: " + BuiltInPackageVersion() +
                     (settings::kSyntheticPackage ? " (the synthetic demo package)" : ""));
    return lines;
  });
  return true;
}

const char* OutcomeOfStatus(int exitStatus) {
  switch (exitStatus) {
    case EXIT_AFTER_SUCCESS:
      return "rewritten: the success page (exit 0)";
    case EXIT_AFTER_FAILURE:
      return "the failure page (exit 1)";
    case EXIT_CANCELLED:
      return "cancelled (exit 2)";
    case EXIT_NO_UPDATE_NEEDED:
      return "no update needed: the no-update page, nothing written (exit 4)";
    // Takes in EXIT_NOT_STARTED and every status not named above.
    default:
      return "not started (exit 3)";
  }
}

void RunSupport::End(int exitStatus, std::FILE* err) {
  const bool failed = exitStatus == EXIT_AFTER_FAILURE;
  std::string cause = failed ? platform::FailureCause() : std::string();
  // Guarantees a non-empty cause, which the port notes below rely on when they append themselves
  // after "; ".
  if (failed && cause.empty()) {
    cause =
        "the wizard ended on its failure page without a cause noted (the support log holds "
        "each procedure's result)";
  }
  if (failed) {
    // What else reached for the ports: ModemManager, another program.
    for (const unsigned number : platform::PortsUsed()) {
      if (const std::string note = platform::PortInterferenceNote(number); !note.empty()) {
        cause += "; " + note;
      }
    }
  }
  if (watcher_) {
    // Stopped before its last error is read, and that error is noted before FinishSupportLog
    // closes the log.
    watcher_->Stop();
    if (const std::string e = watcher_->lastError(); !e.empty()) {
      platform::NoteInSupportLog("the watcher could not write the prefix: " + e);
    }
  }
  platform::SetPortsAnnouncedBy({});
  const std::string log = platform::FinishSupportLog(OutcomeOfStatus(exitStatus), cause);
  // Other outcomes print nothing here; their log has been finished all the same.
  if (!failed) return;
  std::fprintf(err, "norvane: %s\n", cause.c_str());
  if (!log.empty()) std::fprintf(err, "norvane: support log: %s\n", log.c_str());
}

}  // namespace norvane::app
