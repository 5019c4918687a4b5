/*
 * Chooses the Japanese texts for a result code with one stateless switch, in which related codes
 * share a text; ShowFailureReason passes the filled ones on to the page's lines.
 */
#include "common/failure_reason.h"

#include <cstdio>

namespace norvane::common {

FailureTexts FailureReasonTexts(ResultCode code) {
  switch (code) {
    case RESULT_PORT_OPEN_FAILED:
    case RESULT_NO_LINK:
    case RESULT_LINK_RESERVED:
      return {"電話機と通信できません。\r\n電話機との接続を確認してください。", std::nullopt};
    case RESULT_PACKAGE_INVALID:
    case RESULT_NOT_MODEL_FILE:
      return {"HV82TL用のダウンロードファイルではありません。", std::nullopt};
    case RESULT_IMAGE_MISSING:
      return {"ファイルが開けません。", std::nullopt};
    case RESULT_FILE_NOT_SPECIFIED:
      return {"ファイルが指定されていません。", std::nullopt};
    case RESULT_NO_UPDATE_NEEDED:
      return {"バージョンアップは必要ありません。\r\n最新バージョンです。", std::nullopt};
    case RESULT_WRONG_MODEL:
      return {"電話機がHV82TLではありません。", std::nullopt};
    case RESULT_TIMEOUT:
    case RESULT_CANCELLED:
    case RESULT_TOO_MANY_NAKS:
    case RESULT_COMM_ERROR:
      return {"通信中にエラーが発生しました。\r\n端末との接続を確認してください。", std::nullopt};
    // With both texts empty, ShowFailureReason calls SetText on neither line.
    case RESULT_ABORTED:
      return {std::nullopt, std::nullopt};
    case RESULT_REMOTE_LOCK:
      return {
          "リモートロックされている可能性があります。\r\nバージョンアップはリモートロックを解除して"
          "から行って下さい。",
          std::nullopt};
    case RESULT_SUM_MISMATCH:
      return {"バージョンアップ中にエラーが発生しました。", std::nullopt};
    case RESULT_NEEDS_REPAIR:
      return {"バージョンアップが正常に動作しない可能性があります。",
              "弊社テクニカルサービスセンター、またはお近くのサービスカウンター\r\nに修理をご依頼く"
              "ださい。"};
    // Reached by RESULT_OK, RESULT_OUT_OF_MEMORY and codes not in the list; 0x30001 shows as
    // "30001" on the second line.
    default: {
      // A 32-bit code needs at most eight hex digits and the NUL, so 16 bytes suffice.
      char hex[16];
      std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(code));
      return {std::string("エラーが発生した\r\n") + hex, std::nullopt};
    }
  }
}

}  // namespace norvane::common
