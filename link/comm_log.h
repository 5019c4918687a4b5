// The communication trace log "c:\HV82TL.log": one record per open, send,
// receive and close of a link, written from both the user's thread and the
// serial read thread.
//
// The file is created anew on the first record of the process and stays open
// to the end of the process, across links. Records never interleave. A file
// that cannot be created or written ends the logging for the process (it is
// not tried again per record); the link goes on without it, and a note with
// the file's path and the reason is left for the end of the run.
//
// The callers check traceLogEnabled before each record; the log itself does
// not, so that nothing is created unless a record is asked for.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "link/secret_mask.h"
#include "platform/dev/text_stream.h"

namespace norvane::link {

inline constexpr char kTraceLogPath[] = "c:\\HV82TL.log";
// Bytes of a chunk shown in its hex line.
inline constexpr std::uint32_t kHexLineBytes = 50;

class CommLog {
 public:
  CommLog();

  void OpenRefusedRecord();
  // A new port: earlier chunks no longer continue into the next ones.
  void OpenRecord();
  void CloseRecord();
  // The header and the hex line of the chunk, the codes masked.
  void SendRecord(const std::uint8_t* data, std::uint32_t count);
  void ReceiveRecord(const std::uint8_t* data, std::uint32_t count);

  // A NUL-terminated text as it stands; creates the file on first use.
  void WriteText(const char* text);
  // The hex line of the bytes as given: at most the first 50, two lower-case
  // digits each, then CR LF.
  void WriteHex(const std::uint8_t* data, std::uint32_t count);

  // Closes the file and forgets that one was made or failed, as at the start
  // of a process (tests).
  void Reset();

 private:
  // Ends the logging for the process after a failure with `error` (errno).
  void Fail(int error);
  void WriteTextLocked(const char* text);
  void WriteHexLocked(const std::uint8_t* data, std::uint32_t count);
  void EndRecord();
  void HeaderRecord(const char* header);
  void ChunkRecord(const char* header, SecretMask& mask, const std::uint8_t* data,
                   std::uint32_t count);

  std::mutex mutex_;
  std::unique_ptr<platform::TextStream> file_;
  bool failed_ = false;
  SecretMask sendMask_;
  SecretMask receiveMask_;
};

// The log of the process.
CommLog& TheCommLog();

}  // namespace norvane::link
