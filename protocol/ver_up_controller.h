// The one object through which the wizard's pages reach the handset. Each
// procedure finds the handset's port, opens the link, runs protocol objects
// one after the other, closes the link and returns a ResultCode. Everything
// runs on the user-interface thread; the fixed pauses block it, the protocol
// runs and the port search pump its messages.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/result_code.h"
#include "link/comm_link.h"
#include "package/download_image.h"
#include "platform/win/types.h"
#include "protocol/communication_protocol.h"

namespace norvane::protocol {
using common::ResultCode;

// Attempts and pauses of the procedures.
inline constexpr int kDataPortAttempts = 3;   // SendResetHeader, ReadVersion, Download
inline constexpr int kModemPortAttempts = 6;  // RebootLoader, Finalize
inline constexpr int kOpenAttempts = 60;
inline constexpr std::uint32_t kOpenRetryPauseMs = 3000;
inline constexpr std::uint32_t kBaudRate = 9600;
inline constexpr std::uint32_t kDataPortPauseMs = 3000;   // after OpenLink on the data port
inline constexpr std::uint32_t kModemPortPauseMs = 6000;  // after OpenLink on the modem port
inline constexpr std::uint32_t kResetHeaderPauseMs = 6000;
inline constexpr std::uint32_t kCommandPauseMs = 3000;         // between two commands
inline constexpr std::uint32_t kFinalizeCommandPauseMs = 100;  // before "downloadfinalize"
inline constexpr int kShipmentAttempts = 2;
inline constexpr std::uint32_t kClosePauseMs = 6000;

class VerUpController {
 public:
  // Made on first use; lives until the process ends.
  static VerUpController& Instance();

  // The open link, or none. A link that is already there is returned at
  // once; one that could not be opened stays until the next close.
  link::CommLink* OpenLink(int mode, int attempts);
  // The link's close result, or 0 without a link.
  ResultCode CloseLink();
  void ReleaseLink();

  // The version check.
  ResultCode SendResetHeader(platform::HWND window);
  ResultCode RebootLoader(platform::HWND window);
  // On 0 `text` holds the loader's cleaned answer; on a failure it is
  // emptied, except without a link, when it is left as it was.
  ResultCode ReadVersion(platform::HWND window, std::string& text);

  // The version-up. With keepLinkOpen the link stays open for the next call;
  // without it the loader gets the reset header and the link is closed.
  ResultCode Download(platform::HWND window, const package::DownLoadImage& image,
                      bool keepLinkOpen);
  ResultCode Finalize(platform::HWND window);

  // The protocol object that runs, or none (between runs).
  CommunicationProtocol* current() const { return current_; }
  bool HasLink() const { return link_ != nullptr; }

 private:
  VerUpController() = default;

  ResultCode DownloadArm(const package::DownLoadImage& image);
  ResultCode DownloadOther(const package::DownLoadImage& image);
  ResultCode DownloadLoad(const package::DownLoadImage& image);
  ResultCode Transfer(const package::DownLoadImage& image, bool pauseBeforeEnd, bool noGapSkip,
                      std::uint32_t addressBase);
  // A loader phase that only listens (PreLoader, FFSWrite), between its two
  // phase numbers; the object lives only for its run.
  template <class Phase>
  ResultCode RunLoaderPhase(int beginPhase, int endPhase, const char* phaseName);
  ResultCode RunResetHeader();
  // Notes a procedure's end in the support log, after a failure with its
  // cause in words; returns its result.
  static ResultCode Ended(const std::string& procedure, ResultCode result);
  // Notes the cause of a failed command on the modem port: what was sent
  // (the codes left out) and what the handset answered.
  static void NoteCommandFailure(const std::string& command, ResultCode result,
                                 const std::string& answer);
  ResultCode RunFinalizeCommands(link::CommLink& link);
  void ReportPhase(int phase);

  platform::HWND window_ = nullptr;
  std::unique_ptr<link::CommLink> link_;
  CommunicationProtocol* current_ = nullptr;
  // "image 2 (SHNF, 16646272 bytes)": the image Download is sending.
  std::string image_;
};

}  // namespace norvane::protocol
