/*
 * Sends a command once and gathers the reply byte by byte, with state_ leading from SendStep to
 * ReceiveStep.
 */
#include "protocol/test_command.h"

#include "platform/clock/clock.h"

namespace norvane::protocol {
using common::ResultCode;

TestCommand::TestCommand(platform::HWND window, link::CommLink& link)
    : CommunicationProtocol(window, link) {}

TestCommand::~TestCommand() = default;

ResultCode TestCommand::Execute(const std::string& command, std::string* answer,
                                const std::string* expected) {
  // The command is copied, while answer and expected are kept as pointers. The answer is not
  // emptied here, so new bytes go after whatever it already holds.
  command_ = command;
  answer_ = answer;
  expected_ = expected;
  state_ = kNotSent;
  search_ = AnswerSearch();
  return Run();
}

bool TestCommand::SendStep() {
  // Later passes of the wait loop come here too; the state keeps the command from going out twice.
  if (state_ != kNotSent) return true;
  // Whatever waits now came before the command and is no part of its answer.
  ClearReceive();
  SendBytes(reinterpret_cast<const std::uint8_t*>(command_.data()),
            static_cast<std::uint32_t>(command_.size()));
  sentAt_ = platform::GetTickCount();
  if (answer_ == nullptr) {
    state_ = kFinished;
    return false;
  }
  state_ = kCollecting;
  return true;
}

bool TestCommand::ReceiveStep() {
  std::uint8_t byte = 0;
  while (TakeByte(&byte)) {
    if (state_ != kCollecting || platform::GetTickCount() - sentAt_ < kAnswerWindowMs) {
      CommunicationProtocol::ReceiveStep();
    }
    if (state_ != kCollecting) continue;
    answer_->push_back(static_cast<char>(byte));
    // Searched after each byte, so the run stops at the match and later bytes stay in the link.
    if (expected_ != nullptr && search_.Found(*answer_, *expected_)) {
      state_ = kFinished;
      return false;
    }
  }
  return true;
}

}  // namespace norvane::protocol
