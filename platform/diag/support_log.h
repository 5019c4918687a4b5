// The support log: a short account of one run for the user to send when a
// version-up went wrong. A run that reaches the version check writes
// logs/norvane-YYYYMMDD-HHMMSS.log in the machine prefix (the newest 20 are
// kept): the versions of the program and its package, the ports and devices
// used, the handset's version answer, every procedure with its result code,
// and how the run ended with the cause of a failure. Each record carries the
// wall-clock time and the tick count of the system's clock.
//
// It is not the communication trace log, which records every byte and is
// switched on at start; this one is always written and holds no bytes of the
// exchanges.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace norvane::platform {

inline constexpr int kSupportLogsKept = 20;

// Lines that open every log of this run (versions, settings); given once at
// start, before anything is written.
void SetSupportLogHeader(std::vector<std::string> lines);
// The same, with the lines made only when the log starts (once, on the thread
// that starts it): for a line that costs too much to work out while the
// program starts, such as the built-in package's version.
void SetSupportLogHeaderMaker(std::function<std::vector<std::string>()> makeLines);

// The run has reached the handset: opens the log (once) and writes the
// header. Does nothing when the prefix has no room for it.
void StartSupportLog();

// One record; dropped until the log is started. A record that comes again
// in a row is written once, with the count of its repeats when the next
// different record (or the end) comes.
void NoteInSupportLog(const std::string& text);

// A procedure's end with its result code and, after a failure, what happened
// in words.
void NotePhaseInSupportLog(const std::string& phase, std::uint32_t resultCode,
                           const std::string& words = {});

// Writes the cause of a failure and the end of the run (the last line) and
// closes the log; its path, or empty when the run never reached the handset.
std::string FinishSupportLog(const std::string& outcome, const std::string& cause);

// The log of this run so far; empty before it started.
std::string SupportLogPath();

// Forgets this run's log (tests run several wizards in one process).
void ResetSupportLog();

}  // namespace norvane::platform
