#include "protocol/download_command.h"

#include "platform/clock/clock.h"

namespace norvane::protocol {
using common::ResultCode;

bool CleanAnswerByte(std::uint8_t byte, char* stored) {
  switch (byte) {
    case kStartByte:
    case kEndByte:
    case kAck:
    case kNak:
    case kCan:
      return false;
    case 0x00:
      *stored = ' ';
      return true;
    default:
      *stored = static_cast<char>(byte);
      return true;
  }
}

DownLoadCommand::DownLoadCommand(platform::HWND window, link::CommLink& link)
    : CommunicationProtocol(window, link) {}

DownLoadCommand::~DownLoadCommand() = default;

ResultCode DownLoadCommand::Execute(std::string_view tag, bool reset, std::string* answer,
                                    const std::string* expected) {
  const CommandHeader header = BuildCommandHeader(tag, reset);
  header_ = &header;
  headerLength_ = kHeaderBlockSize;
  answer_ = answer;
  expected_ = expected;
  state_ = kWaitingForNak;
  search_ = AnswerSearch();
  const ResultCode result = Run();
  header_ = nullptr;  // it lived for the run only
  return result;
}

bool DownLoadCommand::ReceiveStep() {
  std::uint8_t byte = 0;
  while (TakeByte(&byte)) {
    if (state_ == kWaitingForNak) {
      CommunicationProtocol::ReceiveStep();
      if (byte != kNak) continue;
      ClearReceive();
      SendBlock(header_->data(), 1, headerLength_);
      headerSent_ = platform::GetTickCount();
      if (answer_ == nullptr) {
        state_ = kFinished;
        return false;
      }
      state_ = kCollecting;
    } else if (state_ == kCollecting) {
      // Only the answer keeps the exchange alive, and only for as long as an
      // answer can take: a loader that goes on asking for block 1 with NAK
      // has not taken the header and never will answer, and on a noisy line
      // noise comes with each of those NAKs; neither may hold the time-out
      // off for ever.
      char stored = 0;
      if (CleanAnswerByte(byte, &stored)) {
        if (platform::GetTickCount() - headerSent_ < kAnswerWindowMs) {
          CommunicationProtocol::ReceiveStep();
        }
        answer_->push_back(stored);
      }
      if (expected_ != nullptr && search_.Found(*answer_, *expected_)) {
        state_ = kFinished;
        return false;
      }
    }
  }
  return true;
}

}  // namespace norvane::protocol
