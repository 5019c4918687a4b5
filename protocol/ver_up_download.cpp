// The version-up procedures of the controller: the image transfers with the
// loader phases that follow them, and the finalisation on the command line.
#include <string>

#include "common/messages.h"
#include "common/result_code.h"
#include "link/port_discovery.h"
#include "package/image_header.h"
#include "platform/clock/clock.h"
#include "platform/diag/failure_cause.h"
#include "platform/diag/support_log.h"
#include "platform/win/win.h"
#include "protocol/download_command.h"
#include "protocol/failure_words.h"
#include "protocol/ffs_write.h"
#include "protocol/handset_commands.h"
#include "protocol/pre_loader.h"
#include "protocol/test_command.h"
#include "protocol/ver_up_controller.h"
#include "protocol/xmodem_download.h"

namespace norvane::protocol {
using common::RESULT_ABORTED;
using common::RESULT_CANCELLED;
using common::RESULT_NO_LINK;
using common::RESULT_OK;
using common::RESULT_PACKAGE_INVALID;
using common::RESULT_SUM_MISMATCH;
using common::RESULT_TIMEOUT;
using common::RESULT_TOO_MANY_NAKS;
using common::ResultCode;

namespace {

// "image 2 (SHNF, 16646272 bytes)".
std::string ImageWords(int number, const package::DownLoadImage& image) {
  // The tag goes in only for a known kind whose data holds a whole header, so the read stays
  // inside the image. An image of unknown kind gives just "image 1 (100 bytes)".
  std::string words = "image " + std::to_string(number) + " (";
  if (image.GetKind() != package::IMAGE_KIND_UNKNOWN &&
      image.GetLength() >= package::kImageHeaderSize) {
    const char* tag = reinterpret_cast<const char*>(image.GetData()) + package::kImageTagOffset;
    for (int i = 0; i < 4; ++i) {
      const char c = tag[i];
      // Bytes from 0x80 up become '?' too, whether char is signed or not: as negative values they
      // fail the first test, as positive ones the second.
      words.push_back(c >= 0x20 && c < 0x7F ? c : '?');
    }
    words += ", ";
  }
  return words + std::to_string(image.GetLength()) + " bytes)";
}

std::string BlockWords(const XModemDownLoad::Place& at, const std::string& image) {
  return "block " + std::to_string(at.block) + " of " + std::to_string(at.blocks) + " of " + image;
}

// What went wrong in the transfer, told from where it stood.
std::string TransferFailureWords(ResultCode result, const XModemDownLoad::Place& at,
                                 const std::string& image) {
  // The lost line is looked up before the result is judged, because a vanished handset shows up as
  // a timeout or a cancel and would otherwise be blamed on the loader. Other results keep their
  // own wording even when a line was lost.
  const std::string lost = platform::LostLine();
  if (!lost.empty() && (result == RESULT_TIMEOUT || result == RESULT_CANCELLED)) {
    return WithCodeName(lost + " went away " +
                            (at.block == 0 ? "before the transfer of " + image + " began"
                                           : "during " + BlockWords(at, image)) +
                            ": the handset was unplugged or lost power",
                        result);
  }
  switch (result) {
    case RESULT_CANCELLED:
      return WithCodeName("the handset's loader stopped the transfer at " + BlockWords(at, image) +
                              ": it answered CAN",
                          result);
    case RESULT_TOO_MANY_NAKS:
      // The count concerns this one block, since an ACK sets it back to 0.
      return WithCodeName("the handset's loader refused " + BlockWords(at, image) + " " +
                              std::to_string(at.naks) +
                              " times in a row (NAK): the blocks arrive damaged; check the cable",
                          result);
    case RESULT_TIMEOUT:
      // The block index stays 0 until the loader's first NAK sends block 1 out, so 0 here means
      // that the loader never asked.
      if (at.block == 0) {
        return WithCodeName("the handset's loader did not ask for " + image + " (no NAK within " +
                                std::to_string(common::TIMER_RESPONSE_PERIOD / 1000) + " s)",
                            result);
      }
      return WithCodeName("the handset did not answer " + BlockWords(at, image) + " within " +
                              std::to_string(common::TIMER_RESPONSE_PERIOD / 1000) + " s",
                          result);
    case RESULT_ABORTED:
      return WithCodeName("the transfer was ended at " + BlockWords(at, image), result);
    default:
      return WithCodeName(
          "the transfer of " + image + " failed at block " + std::to_string(at.block), result);
  }
}

}  // namespace

// Needs window_, which Download and Finalize therefore set before anything else.
void VerUpController::ReportPhase(int phase) {
  platform::SendMessage(window_, common::WMU_STATUS, static_cast<platform::WPARAM>(phase), 0);
}

// Takes one image from opening the data port to the loader reset. The image's kind picks the
// procedure, and every way out goes through Ended with the result.
ResultCode VerUpController::Download(platform::HWND window, const package::DownLoadImage& image,
                                     bool keepLinkOpen) {
  window_ = window;
  // The first image keeps the link open for the second.
  image_ = ImageWords(link_ != nullptr ? 2 : 1, image);
  // Comes after image_ is worded: with the link already open, the first image would be called
  // image 2.
  link::CommLink* link = OpenLink(link::DISCOVER_DATA, kDataPortAttempts);
  platform::Sleep(kDataPortPauseMs);
  if (link == nullptr) return Ended("Download of " + image_, RESULT_NO_LINK);
  // Stands when no kind below matches; then no transfer runs, and the cause has to be noted here
  // because Transfer had no chance to do it.
  ResultCode result = RESULT_PACKAGE_INVALID;
  if (image.IsArmKind()) {
    result = DownloadArm(image);
  } else if (image.IsOtherKind()) {
    result = DownloadOther(image);
  } else if (image.IsLoadKind()) {
    result = DownloadLoad(image);
  }
  if (result == RESULT_PACKAGE_INVALID) {
    platform::NoteFailureCause(
        WithCodeName(image_ + " is of no kind the loader takes (no identification text)", result));
  }
  // A failed image leaves here too, so with keepLinkOpen the link stays open and no reset header
  // is sent, whatever the result.
  if (keepLinkOpen) return Ended("Download of " + image_, result);
  platform::Sleep(kResetHeaderPauseMs);
  const ResultCode reset = RunResetHeader();
  // A silent reset is named as the cause only after a good transfer; otherwise the transfer's own
  // failure is the one to tell.
  if (result == RESULT_OK && reset != RESULT_OK) {
    platform::NoteFailureCause("the handset did not answer the loader reset after the transfer");
  }
  CloseLink();
  // A failed transfer is reported even when the reset header went out: the
  // caller finalises the handset only on 0.
  return Ended("Download of " + image_, result != RESULT_OK ? result : reset);
}

// Sends the image over link_, which must be open, and notes the cause of a failure. The end phase
// is reported on failure as well, so each begin has its end.
ResultCode VerUpController::Transfer(const package::DownLoadImage& image, bool pauseBeforeEnd,
                                     bool noGapSkip, std::uint32_t addressBase) {
  ReportPhase(common::PHASE_DOWNLOAD);
  XModemDownLoad transfer(window_, *link_);
  // current_ points at a local object while the transfer runs and is cleared right after, so it
  // doesn't outlast that object.
  current_ = &transfer;
  const ResultCode result =
      transfer.Download(image.GetData(), image.GetLength(), pauseBeforeEnd, noGapSkip, addressBase);
  current_ = nullptr;
  if (result != RESULT_OK) {
    // Where() still has the final position, as the transfer object lives until this method
    // returns.
    platform::NoteFailureCause(TransferFailureWords(result, transfer.Where(), image_));
  }
  ReportPhase(common::PHASE_DOWNLOAD_END);
  return result;
}

// Runs one loader step that follows a transfer. Phase must be constructible from the window and
// the link, and its Execute() must give a ResultCode; phaseName appears only in the failure text.
template <class Phase>
ResultCode VerUpController::RunLoaderPhase(int beginPhase, int endPhase, const char* phaseName) {
  ReportPhase(beginPhase);
  ResultCode result;
  {
    // The inner scope destroys the phase object before the failure is worded and the end phase is
    // reported.
    Phase phase(window_, *link_);
    current_ = &phase;
    result = phase.Execute();
    current_ = nullptr;
  }
  if (result != RESULT_OK) {
    // The image arrived whole; the loader went quiet while it wrote it.
    const std::string lost = platform::LostLine();
    platform::NoteFailureCause(WithCodeName(
        image_ + " arrived whole, but " +
            (lost.empty()
                 ? std::string("the handset's loader stopped answering in the ") + phaseName +
                       " phase, while it writes the image (no progress within " +
                       std::to_string(common::TIMER_RESPONSE_LONG_PERIOD / 1000) + " s)"
                 : lost + " went away in the " + phaseName +
                       " phase: the handset was unplugged or lost power"),
        result));
  }
  ReportPhase(endPhase);
  return result;
}

// Three steps in fixed order: transfer, preloader, FFS write. The first that fails ends the
// procedure, and its result is returned.
ResultCode VerUpController::DownloadArm(const package::DownLoadImage& image) {
  ResultCode result = Transfer(image, true, image.IsOtherKindNotShnf(), image.GetAddressBase());
  if (result != RESULT_OK) return result;
  result =
      RunLoaderPhase<PreLoader>(common::PHASE_PRELOADER, common::PHASE_PRELOADER_END, "preloader");
  if (result != RESULT_OK) return result;
  return RunLoaderPhase<FFSWrite>(common::PHASE_FFS, common::PHASE_FFS_END, "FFS");
}

// The transfer is the whole procedure here: no loader phase follows it.
ResultCode VerUpController::DownloadOther(const package::DownLoadImage& image) {
  return Transfer(image, true, image.IsOtherKindNotShnf(), image.GetAddressBase());
}

// Sends without the pause before the end byte and with the gap skip on. With address base 0 the
// gap is met once 0x1000000 bytes have followed the 128-byte header, that is after 1 + 16384
// blocks; up to 15 MiB are then left out.
ResultCode VerUpController::DownloadLoad(const package::DownLoadImage& image) {
  const ResultCode result = Transfer(image, false, false, 0);
  if (result != RESULT_OK) return result;
  return RunLoaderPhase<FFSWrite>(common::PHASE_FFS, common::PHASE_FFS_END, "FFS");
}

// Opens the modem port, not the data port used for images, and runs the command sequence on it.
// The closing steps below run on every path, also when no port was found and the result is still
// RESULT_NO_LINK.
ResultCode VerUpController::Finalize(platform::HWND window) {
  window_ = window;
  ReportPhase(common::PHASE_INITIALISE);
  link::CommLink* link = OpenLink(link::DISCOVER_MODEM, kModemPortAttempts);
  ResultCode result = RESULT_NO_LINK;
  platform::Sleep(kModemPortPauseMs);
  if (link != nullptr) result = RunFinalizeCommands(*link);
  CloseLink();
  ReportPhase(common::PHASE_INITIALISE_END);
  return Ended("Finalize", result);
}

// Sends access, sum, shipment and finalise commands in that order and stops at the first failure,
// so the shipment command goes out only once both sums have matched.
ResultCode VerUpController::RunFinalizeCommands(link::CommLink& link) {
  TestCommand command(window_, link);
  // Runs one command with current_ set just for its duration and notes a failure at once. A null
  // answer is worded as an empty one.
  auto run = [&](const std::string& text, std::string* answer, const std::string* expected) {
    current_ = &command;
    const ResultCode result = command.Execute(text, answer, expected);
    current_ = nullptr;
    if (result != RESULT_OK) NoteCommandFailure(text, result, answer ? *answer : std::string());
    return result;
  };

  ResultCode result = run(AccessCommand(), nullptr, nullptr);
  if (result != RESULT_OK) return result;

  platform::Sleep(kCommandPauseMs);
  {
    std::string answer;
    const std::string expected = SumAnswerEnd();
    result = run(kSumCommand, &answer, &expected);
    // RESULT_OK alone is not enough: the expected text marks only the end of the answer. Both sum
    // lines must occur in it, so a right sum A with a wrong sum B is still a mismatch.
    if (result == RESULT_OK && (answer.find(SumLineA()) == std::string::npos ||
                                answer.find(SumLineB()) == std::string::npos)) {
      result = RESULT_SUM_MISMATCH;
      // Noted here because run() saw the command succeed and noted nothing.
      NoteCommandFailure(kSumCommand, result, answer);
    }
    if (result != RESULT_OK) return result;
  }

  const std::string shipment = ShipmentCommand();
  const std::string written = kShipmentAnswer;
  std::string answers;
  // Each attempt starts with a pause and the first success ends the loop. After the last failure,
  // result holds that attempt's code, while answers holds what came back each time, joined by ",
  // then ".
  for (int attempt = 0; attempt < kShipmentAttempts; ++attempt) {
    platform::Sleep(kCommandPauseMs);
    std::string answer;
    // Does not go through run(), which would note a failure for an attempt that may yet be
    // repeated with success.
    current_ = &command;
    result = command.Execute(shipment, &answer, &written);
    current_ = nullptr;
    if (result == RESULT_OK) break;
    answers += (answers.empty() ? "" : ", then ") + AnswerWords(answer);
  }
  if (result != RESULT_OK) {
    platform::NoteFailureCause(WithCodeName(
        "the handset did not confirm the shipment command in " + std::to_string(kShipmentAttempts) +
            " attempts (it answered " + answers + "; \"written\" was awaited)",
        result));
    return result;
  }

  // Reached only with the shipment command confirmed; the last command counts as done when the
  // prompt comes back.
  platform::Sleep(kFinalizeCommandPauseMs);
  std::string answer;
  const std::string prompt = kPromptAnswer;
  return run(kDownloadFinalizeCommand, &answer, &prompt);
}

// Words the cause in order of precedence: a lost line first, whatever the result, then the sums
// for the sum command, then the answer that came instead of the awaited one.
void VerUpController::NoteCommandFailure(const std::string& command, ResultCode result,
                                         const std::string& answer) {
  const std::string lost = platform::LostLine();
  std::string words;
  if (!lost.empty()) {
    words = lost + " went away during " + CommandWords(command) +
            ": the handset was unplugged or lost power";
  } else if (command == kSumCommand) {
    const SumsReported sums = ReportedSums(answer);
    // One reported sum is enough for the comparison; the other then reads "not reported". Only
    // when both are missing is the raw answer quoted instead.
    if (!sums.a.empty() || !sums.b.empty()) {
      words = "the handset's sums of what it received differ from the package's: sum A " +
              (sums.a.empty() ? std::string("not reported") : sums.a) + " (package " +
              ExpectedSumA() + "), sum B " +
              (sums.b.empty() ? std::string("not reported") : sums.b) + " (package " +
              ExpectedSumB() + "); an image did not arrive as it left";
    } else {
      words = "the handset did not answer \"sum\" with its two sums (it answered " +
              AnswerWords(answer) + ")";
    }
  } else {
    words = "the handset did not answer " + CommandWords(command) + " as awaited (it answered " +
            AnswerWords(answer) + ")";
  }
  platform::NoteFailureCause(WithCodeName(words, result));
}

}  // namespace norvane::protocol
