// A command header for the loader: sent as block 1 when the loader asks with
// NAK, then, when the caller asks for it, the loader's text answer collected
// (cleaned of control bytes) until the expected text shows up.
#pragma once

#include <string>
#include <string_view>

#include "protocol/answer_search.h"
#include "protocol/answer_window.h"
#include "protocol/command_header.h"
#include "protocol/communication_protocol.h"

namespace norvane::protocol {
using common::ResultCode;

class DownLoadCommand final : public CommunicationProtocol {
 public:
  DownLoadCommand(platform::HWND window, link::CommLink& link);
  ~DownLoadCommand() override;

  // `answer` and `expected` belong to the caller and must outlive the call.
  // Without an answer the exchange is finished once the header is sent.
  ResultCode Execute(std::string_view tag, bool reset, std::string* answer,
                     const std::string* expected);

 private:
  enum State { kWaitingForNak = 0, kCollecting = 2, kFinished = 3 };

  bool ReceiveStep() override;

  int state_ = kWaitingForNak;
  std::uint32_t headerSent_ = 0;  // tick count when the header went out
  const CommandHeader* header_ = nullptr;
  std::uint32_t headerLength_ = 0;
  std::string* answer_ = nullptr;
  const std::string* expected_ = nullptr;
  AnswerSearch search_;
};

// How a byte of the loader's answer is stored: NUL reads as a space, the
// loader's control bytes (0x01, 0x04, 0x06, 0x15, 0x18) are dropped (false).
bool CleanAnswerByte(std::uint8_t byte, char* stored);

}  // namespace norvane::protocol
