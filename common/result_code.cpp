/*
 * Finds a code's name by a linear search through a constant table, which covers the codes that
 * result_code.h defines and has to grow with them.
 */
#include "common/result_code.h"

namespace norvane::common {

const char* ResultCodeName(ResultCode code) {
  struct Entry {
    ResultCode code;
    const char* name;
  };
  // Order does not matter for the result, as no code occurs twice. A code added to the header but
  // not here compiles and simply has no name.
  static constexpr Entry kNames[] = {
      {RESULT_OK, "RESULT_OK"},
      {RESULT_PORT_OPEN_FAILED, "RESULT_PORT_OPEN_FAILED"},
      {RESULT_NO_LINK, "RESULT_NO_LINK"},
      {RESULT_LINK_RESERVED, "RESULT_LINK_RESERVED"},
      {RESULT_PACKAGE_INVALID, "RESULT_PACKAGE_INVALID"},
      {RESULT_IMAGE_MISSING, "RESULT_IMAGE_MISSING"},
      {RESULT_FILE_NOT_SPECIFIED, "RESULT_FILE_NOT_SPECIFIED"},
      {RESULT_NO_UPDATE_NEEDED, "RESULT_NO_UPDATE_NEEDED"},
      {RESULT_WRONG_MODEL, "RESULT_WRONG_MODEL"},
      {RESULT_OUT_OF_MEMORY, "RESULT_OUT_OF_MEMORY"},
      {RESULT_TIMEOUT, "RESULT_TIMEOUT"},
      {RESULT_CANCELLED, "RESULT_CANCELLED"},
      {RESULT_ABORTED, "RESULT_ABORTED"},
      {RESULT_TOO_MANY_NAKS, "RESULT_TOO_MANY_NAKS"},
      {RESULT_REMOTE_LOCK, "RESULT_REMOTE_LOCK"},
      {RESULT_SUM_MISMATCH, "RESULT_SUM_MISMATCH"},
      {RESULT_NOT_MODEL_FILE, "RESULT_NOT_MODEL_FILE"},
      {RESULT_COMM_ERROR, "RESULT_COMM_ERROR"},
      {RESULT_NEEDS_REPAIR, "RESULT_NEEDS_REPAIR"},
  };
  for (const Entry& e : kNames) {
    if (e.code == code) return e.name;
  }
  // For example, 0x40007 matches no entry and ends here, so a caller must test for null before
  // using the name as text.
  return nullptr;
}

}  // namespace norvane::common
