/*
 * Runs the handset procedures one protocol object at a time over a single shared link. A procedure
 * stores the window first, because the port search and the protocol objects use it, then gets the
 * link through OpenLink. While an object runs, current_ points to it. A failed exchange notes its
 * cause before Ended is called, since Ended reads that cause for the support log.
 */
#include "protocol/ver_up_controller.h"

#include "common/messages.h"
#include "link/port_discovery.h"
#include "platform/clock/clock.h"
#include "platform/diag/failure_cause.h"
#include "platform/diag/support_log.h"
#include "protocol/download_command.h"
#include "protocol/failure_words.h"
#include "protocol/handset_commands.h"
#include "protocol/test_command.h"

namespace norvane::protocol {
using common::RESULT_NO_LINK;
using common::RESULT_OK;
using common::ResultCode;

VerUpController& VerUpController::Instance() {
  // Never deleted, so no link is torn down by the exit-time destruction of
  // statics while a read thread may still deliver into it.
  static VerUpController* const instance = new VerUpController();
  return *instance;
}

link::CommLink* VerUpController::OpenLink(int mode, int attempts) {
  if (link_ != nullptr) return link_.get();
  std::uint8_t port = 0;
  // Port 0 stands for "none found", so the search ends at the first port or when the attempts are
  // used up.
  for (int i = 0; i < attempts && port == 0; ++i) port = link::DiscoverPort(mode, window_);
  if (port == 0) return nullptr;
  // The object stays in link_ even if no attempt below opens it, and the next OpenLink would
  // return it as it is. CloseLink has to come first for a new port search.
  link_ = std::make_unique<link::CommLink>();
  for (int i = 0; i < kOpenAttempts; ++i) {
    // The pause precedes the first attempt too: 60 attempts of 3000 ms make at least 180 s before
    // giving up.
    platform::Sleep(kOpenRetryPauseMs);
    if (link_->Open(port, kBaudRate) == RESULT_OK) return link_.get();
  }
  return nullptr;
}

ResultCode VerUpController::CloseLink() {
  if (link_ == nullptr) return RESULT_OK;
  // Without a link the pause is skipped as well.
  platform::Sleep(kClosePauseMs);
  const ResultCode result = link_->Close();
  // The link is dropped even when closing failed, so the next OpenLink starts with a new port
  // search.
  link_.reset();
  return result;
}

void VerUpController::ReleaseLink() {
  CloseLink();
}

// Needs a link in link_, which it uses unchecked. With no answer asked for, 0 means that the
// loader sent its NAK and the header went out, not that the loader accepted it.
ResultCode VerUpController::RunResetHeader() {
  DownLoadCommand command(window_, *link_);
  current_ = &command;
  const ResultCode result = command.Execute("SH", true, nullptr, nullptr);
  // Cleared before `command` goes out of scope, so current() does not hand out a destroyed object.
  current_ = nullptr;
  return result;
}

ResultCode VerUpController::SendResetHeader(platform::HWND window) {
  window_ = window;
  platform::StartSupportLog();
  link::CommLink* link = OpenLink(link::DISCOVER_DATA, kDataPortAttempts);
  platform::Sleep(kDataPortPauseMs);
  if (link == nullptr) return Ended("SendResetHeader", RESULT_NO_LINK);
  platform::Sleep(kResetHeaderPauseMs);
  const ResultCode result = RunResetHeader();
  if (result != RESULT_OK) {
    platform::NoteFailureCause(WithCodeName(
        "the handset's loader did not ask for the reset header on its data port (no NAK within " +
            std::to_string(common::TIMER_RESPONSE_PERIOD / 1000) +
            " s): is it switched on in its rewrite mode, or remote-locked?",
        result));
  }
  CloseLink();
  return Ended("SendResetHeader", result);
}

ResultCode VerUpController::RebootLoader(platform::HWND window) {
  window_ = window;
  link::CommLink* link = OpenLink(link::DISCOVER_MODEM, kModemPortAttempts);
  // Stands as the result when the block below is skipped for want of a link.
  ResultCode result = RESULT_NO_LINK;
  platform::Sleep(kModemPortPauseMs);
  if (link != nullptr) {
    TestCommand access(window_, *link);
    current_ = &access;
    // No answer is awaited, so 0 says only that the command was sent. Whatever the handset returns
    // during the pause is discarded when `reboot` clears the receive side before sending.
    result = access.Execute(AccessCommand(), nullptr, nullptr);
    current_ = nullptr;
    if (result == RESULT_OK) {
      platform::Sleep(kCommandPauseMs);
      TestCommand reboot(window_, *link);
      std::string answer;
      const std::string expected = kPromptAnswer;
      current_ = &reboot;
      result = reboot.Execute(kRebootLoaderCommand, &answer, &expected);
      current_ = nullptr;
    }
    if (result != RESULT_OK) {
      platform::NoteFailureCause(
          WithCodeName("the handset did not answer \"reboot loader\" on its modem port", result));
    }
  }
  CloseLink();
  return Ended("RebootLoader", result);
}

ResultCode VerUpController::ReadVersion(platform::HWND window, std::string& text) {
  window_ = window;
  link::CommLink* link = OpenLink(link::DISCOVER_DATA, kDataPortAttempts);
  ResultCode result = RESULT_NO_LINK;
  if (link != nullptr) {
    platform::Sleep(kDataPortPauseMs);
    DownLoadCommand command(window_, *link);
    const std::string expected = kVersionAnswerEnd;
    current_ = &command;
    // The answer is appended to the caller's text while it arrives, so the caller should pass an
    // empty one.
    result = command.Execute("VER", false, &text, &expected);
    current_ = nullptr;
    if (result != RESULT_OK) {
      // A run that timed out may have left part of an answer, which must not pass for a version.
      text.clear();
      platform::NoteFailureCause(WithCodeName(
          "the handset's loader did not answer the version inquiry (\"VER\") with its version "
          "text",
          result));
    } else {
      platform::NoteInSupportLog("version answer: " + text);
    }
  }
  CloseLink();
  return Ended("ReadVersion", result);
}

ResultCode VerUpController::Ended(const std::string& procedure, ResultCode result) {
  std::string words;
  if (result != RESULT_OK) {
    words = platform::FailureCause();
    // Without a noted cause the code's name has to do, as in "failed (RESULT_TIMEOUT)". After a
    // success the words stay empty, so an older cause is not logged with it.
    if (words.empty()) words = WithCodeName("failed", result);
  }
  platform::NotePhaseInSupportLog(procedure, result, words);
  return result;
}

}  // namespace norvane::protocol
