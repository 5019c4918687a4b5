/*
 * Formats the trace records and appends them to one text file, which is created when the first
 * text is written. The public methods take the mutex for a whole record and build it from the
 * Locked helpers, which expect it to be held. A chunk passes through its direction's mask before
 * it becomes hex, and a flush ends the record. After a failure the text writer returns at once, so
 * later records cost only their formatting.
 */
#include "link/comm_log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/notes/end_notes.h"
#include "platform/prefix/machine_prefix.h"

namespace norvane::link {

CommLog::CommLog()
    : sendMask_(SecretMask::ForBuildCodes()), receiveMask_(SecretMask::ForBuildCodes()) {}

CommLog& TheCommLog() {
  static CommLog log;
  return log;
}

namespace {

// The user asked for the log for support and must learn that there is none;
// the screen is the wizard's until it ends, so it is said then.
void NoteFailure(int error) {
  const auto path = platform::MachinePrefix::DosPath(kTraceLogPath);
  platform::AddEndNote(std::string("the trace log ") + (path ? *path : kTraceLogPath) +
                       " could not be written (" + std::strerror(error) +
                       "); the version-up went on without it");
}

}  // namespace

// Called with the mutex held. Dropping the file also makes EndRecord skip its flush, so one
// failure leaves one note; an error of 0 is reported as EIO.
void CommLog::Fail(int error) {
  failed_ = true;
  file_.reset();
  NoteFailure(error != 0 ? error : EIO);
}

void CommLog::WriteTextLocked(const char* text) {
  if (failed_ || text == nullptr) return;
  if (!file_) {
    file_ = platform::TextStream::Create(kTraceLogPath);
    if (!file_) {
      Fail(errno);
      return;
    }
  }
  // Cleared first, so that a failure which sets no errno is not blamed on an older error.
  errno = 0;
  if (!file_->Write(text)) Fail(errno);
}

void CommLog::WriteHexLocked(const std::uint8_t* data, std::uint32_t count) {
  static constexpr char kDigits[] = "0123456789abcdef";
  // Two digits for each of 50 bytes, then CR, LF and NUL: 103 characters.
  char line[kHexLineBytes * 2 + 3];
  const std::uint32_t shown = data != nullptr ? std::min(count, kHexLineBytes) : 0;
  std::size_t at = 0;
  for (std::uint32_t i = 0; i < shown; ++i) {
    line[at++] = kDigits[data[i] >> 4];
    line[at++] = kDigits[data[i] & 0x0F];
  }
  line[at++] = '\r';
  line[at++] = '\n';
  line[at] = '\0';
  WriteTextLocked(line);
}

void CommLog::WriteText(const char* text) {
  std::lock_guard lock(mutex_);
  WriteTextLocked(text);
}

void CommLog::WriteHex(const std::uint8_t* data, std::uint32_t count) {
  std::lock_guard lock(mutex_);
  WriteHexLocked(data, count);
}

// Each record reaches the file whole before the next one starts.
void CommLog::EndRecord() {
  errno = 0;
  if (file_ && !file_->Flush()) Fail(errno);
}

void CommLog::HeaderRecord(const char* header) {
  WriteTextLocked(header);
  WriteTextLocked("\n");
}

void CommLog::ChunkRecord(const char* header, SecretMask& mask, const std::uint8_t* data,
                          std::uint32_t count) {
  // The line is made from a copy: the bytes that go on are never masked.
  std::uint8_t shown[kHexLineBytes];
  const std::uint32_t n = data != nullptr ? std::min(count, kHexLineBytes) : 0;
  if (data != nullptr) {
    std::copy_n(data, n, shown);
    // The mask is given the whole chunk, not just the 50 bytes shown. Each direction has its own
    // mask, so a receive between two sends does not disturb the sending one.
    mask.Apply(data, count, shown, n);
  }
  HeaderRecord(header);
  WriteHexLocked(shown, n);
}

// For port 0 CommLink::Open writes this record and then the ordinary open record as well.
void CommLog::OpenRefusedRecord() {
  std::lock_guard lock(mutex_);
  HeaderRecord("----- OPEN ERR -----");
  EndRecord();
}

void CommLog::OpenRecord() {
  std::lock_guard lock(mutex_);
  sendMask_.Reset();
  receiveMask_.Reset();
  HeaderRecord("----- OPEN -----");
  EndRecord();
}

void CommLog::CloseRecord() {
  std::lock_guard lock(mutex_);
  HeaderRecord("----- CLOSE -----");
  EndRecord();
}

void CommLog::SendRecord(const std::uint8_t* data, std::uint32_t count) {
  std::lock_guard lock(mutex_);
  ChunkRecord("----- SND -----", sendMask_, data, count);
  EndRecord();
}

void CommLog::ReceiveRecord(const std::uint8_t* data, std::uint32_t count) {
  std::lock_guard lock(mutex_);
  ChunkRecord("----- RCV -----", receiveMask_, data, count);
  EndRecord();
}

void CommLog::Reset() {
  std::lock_guard lock(mutex_);
  file_.reset();
  failed_ = false;
  sendMask_.Reset();
  receiveMask_.Reset();
}

}  // namespace norvane::link
