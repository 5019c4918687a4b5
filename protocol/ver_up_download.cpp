// The version-up procedures of the controller: the image transfers with the
// loader phases that follow them, and the finalisation on the command line.
#include <string>

#include "common/messages.h"
#include "common/result_code.h"
#include "link/port_discovery.h"
#include "platform/clock/clock.h"
#include "platform/diag/failure_cause.h"
#include "platform/diag/support_log.h"
#include "platform/win/win.h"
#include "protocol/download_command.h"
#include "protocol/ffs_write.h"
#include "protocol/handset_commands.h"
#include "protocol/pre_loader.h"
#include "protocol/test_command.h"
#include "protocol/ver_up_controller.h"
#include "protocol/xmodem_download.h"

namespace norvane::protocol {

namespace {

void NoteTransferFailure(ResultCode result) {
  const char* name = ResultCodeName(result);
  platform::NoteFailureCause(std::string("the image transfer failed (") +
                             (name != nullptr ? name : "an unknown code") + ")");
}

}  // namespace

void VerUpController::ReportPhase(int phase) {
  platform::SendMessage(window_, app::WMU_STATUS, static_cast<platform::WPARAM>(phase), 0);
}

ResultCode VerUpController::Download(platform::HWND window, const package::DownLoadImage& image,
                                     bool keepLinkOpen) {
  window_ = window;
  link::CommLink* link = OpenLink(link::DISCOVER_DATA, kDataPortAttempts);
  platform::Sleep(kDataPortPauseMs);
  if (link == nullptr) return Ended("Download", RESULT_NO_LINK);
  ResultCode result = RESULT_PACKAGE_INVALID;
  if (image.IsArmKind()) {
    result = DownloadArm(image);
  } else if (image.IsOtherKind()) {
    result = DownloadOther(image);
  } else if (image.IsLoadKind()) {
    result = DownloadLoad(image);
  }
  if (result != RESULT_OK) NoteTransferFailure(result);
  if (keepLinkOpen) return Ended("Download", result);
  platform::Sleep(kResetHeaderPauseMs);
  const ResultCode reset = RunResetHeader();
  if (result == RESULT_OK && reset != RESULT_OK) {
    platform::NoteFailureCause("the handset did not answer the loader reset after the transfer");
  }
  CloseLink();
  // A failed transfer is reported even when the reset header went out: the
  // caller finalises the handset only on 0.
  return Ended("Download", result != RESULT_OK ? result : reset);
}

ResultCode VerUpController::Transfer(const package::DownLoadImage& image, bool pauseBeforeEnd,
                                     bool noGapSkip, std::uint32_t addressBase) {
  ReportPhase(app::PHASE_DOWNLOAD);
  XModemDownLoad transfer(window_, *link_);
  current_ = &transfer;
  const ResultCode result =
      transfer.Download(image.GetData(), image.GetLength(), pauseBeforeEnd, noGapSkip, addressBase);
  current_ = nullptr;
  ReportPhase(app::PHASE_DOWNLOAD_END);
  return result;
}

template <class Phase>
ResultCode VerUpController::RunLoaderPhase(int beginPhase, int endPhase) {
  ReportPhase(beginPhase);
  ResultCode result;
  {
    Phase phase(window_, *link_);
    current_ = &phase;
    result = phase.Execute();
    current_ = nullptr;
  }
  ReportPhase(endPhase);
  return result;
}

ResultCode VerUpController::DownloadArm(const package::DownLoadImage& image) {
  ResultCode result = Transfer(image, true, image.IsOtherKindNotShnf(), image.GetAddressBase());
  if (result != RESULT_OK) return result;
  result = RunLoaderPhase<PreLoader>(app::PHASE_PRELOADER, app::PHASE_PRELOADER_END);
  if (result != RESULT_OK) return result;
  return RunLoaderPhase<FFSWrite>(app::PHASE_FFS, app::PHASE_FFS_END);
}

ResultCode VerUpController::DownloadOther(const package::DownLoadImage& image) {
  return Transfer(image, true, image.IsOtherKindNotShnf(), image.GetAddressBase());
}

ResultCode VerUpController::DownloadLoad(const package::DownLoadImage& image) {
  const ResultCode result = Transfer(image, false, false, 0);
  if (result != RESULT_OK) return result;
  return RunLoaderPhase<FFSWrite>(app::PHASE_FFS, app::PHASE_FFS_END);
}

ResultCode VerUpController::Finalize(platform::HWND window) {
  window_ = window;
  ReportPhase(app::PHASE_INITIALISE);
  link::CommLink* link = OpenLink(link::DISCOVER_MODEM, kModemPortAttempts);
  ResultCode result = RESULT_NO_LINK;
  platform::Sleep(kModemPortPauseMs);
  if (link != nullptr) {
    result = RunFinalizeCommands(*link);
    if (result != RESULT_OK) {
      const char* name = ResultCodeName(result);
      platform::NoteFailureCause(std::string("the handset's finalisation failed (") +
                                 (name != nullptr ? name : "an unknown code") + ")");
    }
  }
  CloseLink();
  ReportPhase(app::PHASE_INITIALISE_END);
  return Ended("Finalize", result);
}

ResultCode VerUpController::RunFinalizeCommands(link::CommLink& link) {
  TestCommand command(window_, link);
  auto run = [&](const std::string& text, std::string* answer, const std::string* expected) {
    current_ = &command;
    const ResultCode result = command.Execute(text, answer, expected);
    current_ = nullptr;
    return result;
  };

  ResultCode result = run(AccessCommand(), nullptr, nullptr);
  if (result != RESULT_OK) return result;

  platform::Sleep(kCommandPauseMs);
  {
    std::string answer;
    const std::string expected = SumAnswerEnd();
    result = run(kSumCommand, &answer, &expected);
    if (result == RESULT_OK && (answer.find(SumLineA()) == std::string::npos ||
                                answer.find(SumLineB()) == std::string::npos)) {
      result = RESULT_SUM_MISMATCH;
    }
    if (result != RESULT_OK) return result;
  }

  const std::string shipment = ShipmentCommand();
  const std::string written = kShipmentAnswer;
  for (int attempt = 0; attempt < kShipmentAttempts; ++attempt) {
    platform::Sleep(kCommandPauseMs);
    std::string answer;
    result = run(shipment, &answer, &written);
    if (result == RESULT_OK) break;
  }
  if (result != RESULT_OK) return result;

  platform::Sleep(kFinalizeCommandPauseMs);
  std::string answer;
  const std::string prompt = kPromptAnswer;
  return run(kDownloadFinalizeCommand, &answer, &prompt);
}

}  // namespace norvane::protocol
