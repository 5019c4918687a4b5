/*
 * Keeps one process-wide list of texts behind a mutex, made on first use, so that a note can be
 * added even during static initialisation.
 */
#include "platform/notes/end_notes.h"

#include <algorithm>
#include <mutex>

namespace norvane::platform {
namespace {

struct Notes {
  std::mutex mutex;
  std::vector<std::string> texts;
};

Notes& TheNotes() {
  static Notes notes;
  return notes;
}

}  // namespace

void AddEndNote(std::string text) {
  Notes& notes = TheNotes();
  std::lock_guard lock(notes.mutex);
  if (std::find(notes.texts.begin(), notes.texts.end(), text) != notes.texts.end()) return;
  notes.texts.push_back(std::move(text));
}

std::vector<std::string> EndNotes() {
  Notes& notes = TheNotes();
  std::lock_guard lock(notes.mutex);
  return notes.texts;
}

void PrintEndNotes(std::FILE* out, const char* program) {
  std::vector<std::string> texts;
  {
    // The list is taken out under the lock and written without it, so a slow stream holds up no
    // thread that adds a note.
    Notes& notes = TheNotes();
    std::lock_guard lock(notes.mutex);
    texts.swap(notes.texts);
  }
  for (const std::string& text : texts) std::fprintf(out, "%s: %s\n", program, text.c_str());
  std::fflush(out);
}

void ClearEndNotes() {
  Notes& notes = TheNotes();
  std::lock_guard lock(notes.mutex);
  notes.texts.clear();
}

}  // namespace norvane::platform
