// Notes for the user that cannot be shown while the wizard owns the screen
// (a trace log that could not be written, a registry file that was not read):
// any layer adds them as they arise, and the program prints them on standard
// error once the wizard has ended and the terminal is its own again.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace norvane::platform {

// Keeps `text` for the end of the run; a text that is already kept is not
// kept twice. Safe from any thread.
void AddEndNote(std::string text);

// The notes in the order they were first added.
std::vector<std::string> EndNotes();

// Writes each note as "PROGRAM: NOTE" on its own line to `out` and forgets
// them.
void PrintEndNotes(std::FILE* out, const char* program);

// Forgets every note (tests).
void ClearEndNotes();

}  // namespace norvane::platform
