// The outcome of every procedure: 0 for success, else a family in the upper
// 16 bits (link, package and versions, memory, exchanges) and a number from 1.
// A leaf shared by every layer.
#pragma once

#include <cstdint>

namespace norvane::common {

using ResultCode = std::uint32_t;

inline constexpr ResultCode RESULT_OK = 0;
inline constexpr ResultCode RESULT_PORT_OPEN_FAILED = 0x10001;
inline constexpr ResultCode RESULT_NO_LINK = 0x10002;
inline constexpr ResultCode RESULT_LINK_RESERVED = 0x10003;
inline constexpr ResultCode RESULT_PACKAGE_INVALID = 0x20001;
inline constexpr ResultCode RESULT_IMAGE_MISSING = 0x20002;
inline constexpr ResultCode RESULT_FILE_NOT_SPECIFIED = 0x20003;
inline constexpr ResultCode RESULT_NO_UPDATE_NEEDED = 0x20004;
inline constexpr ResultCode RESULT_WRONG_MODEL = 0x20005;
inline constexpr ResultCode RESULT_OUT_OF_MEMORY = 0x30001;
inline constexpr ResultCode RESULT_TIMEOUT = 0x40001;
inline constexpr ResultCode RESULT_CANCELLED = 0x40002;
inline constexpr ResultCode RESULT_ABORTED = 0x40003;
inline constexpr ResultCode RESULT_TOO_MANY_NAKS = 0x40004;
inline constexpr ResultCode RESULT_REMOTE_LOCK = 0x40005;
inline constexpr ResultCode RESULT_SUM_MISMATCH = 0x40006;
inline constexpr ResultCode RESULT_NOT_MODEL_FILE = 0x50001;
inline constexpr ResultCode RESULT_COMM_ERROR = 0x60001;
inline constexpr ResultCode RESULT_NEEDS_REPAIR = 0x70001;

// The name of a code ("RESULT_TIMEOUT"), or nullptr for a code without one.
const char* ResultCodeName(ResultCode code);

}  // namespace norvane::common
