// The numbers of the program's resources, which the pages load by.
#pragma once

#include <cstdint>

namespace norvane::res {

// Dialog templates of the pages (RT_DIALOG).
inline constexpr std::uint16_t IDD_CONFIRM_VERUP = 106;
inline constexpr std::uint16_t IDD_FINISH_SUCCESS = 107;
inline constexpr std::uint16_t IDD_USE_CONSENT = 108;
inline constexpr std::uint16_t IDD_START = 109;
inline constexpr std::uint16_t IDD_CONFIRM_DOWNLOAD = 132;
inline constexpr std::uint16_t IDD_FINISH_NG = 133;
inline constexpr std::uint16_t IDD_DOWNLOAD_PROCEED = 134;
inline constexpr std::uint16_t IDD_VERCHECK_PROCEED = 135;
inline constexpr std::uint16_t IDD_FINISH_NO_NECESSITY = 136;

inline constexpr std::uint16_t IDB_SIDE_PICTURE = 146;  // RT_BITMAP
inline constexpr std::uint16_t IDR_TRANSFER_AVI = 147;  // "AVI"
inline constexpr std::uint16_t IDR_AGREEMENT = 150;     // "TEXT"
inline constexpr std::uint16_t IDI_WIZARD = 157;        // RT_GROUP_ICON
inline constexpr std::uint16_t IDR_MANIFEST = 1;        // RT_MANIFEST, the process's manifest

// The RT_ICON images that icon 157's directory names.
inline constexpr std::uint16_t IDI_WIZARD_32 = 1;
inline constexpr std::uint16_t IDI_WIZARD_16 = 2;

// Controls of the templates that the pages bind.
inline constexpr int IDC_PERCENT = 1001;  // the percentage label of both progress pages
inline constexpr int IDC_DOWNLOAD_BAR = 1000;
inline constexpr int IDC_STATUS = 1003;
inline constexpr int IDC_AGREE = 1005;
inline constexpr int IDC_DISAGREE = 1006;
inline constexpr int IDC_AGREEMENT = 1007;
inline constexpr int IDC_FAILURE_REASON = 1011;
inline constexpr int IDC_ANIMATION = 1013;
inline constexpr int IDC_CHECK_BAR = 1014;
inline constexpr int IDC_CHECK_MESSAGE = 1015;
inline constexpr int IDC_CURRENT_VERSION = 1021;
inline constexpr int IDC_NEW_VERSION = 1022;
inline constexpr int IDC_FAILURE_ADVICE = 1024;

}  // namespace norvane::res
