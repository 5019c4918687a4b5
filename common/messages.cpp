/*
 * Maps a phase number to a string literal, which callers need not free; the _END phases fall to
 * the default and give "", not null.
 */
#include "common/messages.h"

namespace norvane::common {

const char* PhaseText(int phase) {
  switch (phase) {
    case PHASE_PORT_SEARCH:
      return "Port検索中";
    case PHASE_FILE_ANALYSIS:
      return "ファイル解析中";
    case PHASE_DOWNLOAD:
      return "ダウンロード中";
    case PHASE_PRELOADER:
      return "プリローダー転送中";
    case PHASE_FFS:
      return "FFS転送中";
    case PHASE_INITIALISE:
      return "端末初期化中";
    default:
      return "";
  }
}

}  // namespace norvane::common
