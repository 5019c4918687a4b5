// One text command on the handset's command line: the command goes out byte
// for byte, and, when the caller asks for it, everything that comes back is
// collected until the expected text shows up in it.
#pragma once

#include <string>

#include "protocol/answer_search.h"
#include "protocol/answer_window.h"
#include "protocol/communication_protocol.h"

namespace norvane::protocol {
using common::ResultCode;

class TestCommand final : public CommunicationProtocol {
 public:
  TestCommand(platform::HWND window, link::CommLink& link);
  ~TestCommand() override;

  // `answer` and `expected` belong to the caller and must outlive the call;
  // only `answer` is written. Without an answer the exchange is finished once
  // the command is sent; with an answer but no expected text it ends only by
  // time-out or abort. An answer that goes on for kAnswerWindowMs after the
  // command without the expected text keeps the exchange alive no longer.
  // One object may execute several commands in turn.
  ResultCode Execute(const std::string& command, std::string* answer, const std::string* expected);

 private:
  enum State { kNotSent = 0, kCollecting = 1, kFinished = 2 };

  bool SendStep() override;
  bool ReceiveStep() override;

  std::string command_;
  std::string* answer_ = nullptr;
  const std::string* expected_ = nullptr;
  int state_ = kNotSent;
  std::uint32_t sentAt_ = 0;  // tick count when the command went out
  AnswerSearch search_;
};

}  // namespace norvane::protocol
