// The texts of the handset's command line and the answers awaited, in one
// place. The access code and the shipment code come from the build settings.
#pragma once

#include <string>

namespace norvane::protocol {

// "AT", the access code, CR LF. No answer is awaited.
std::string AccessCommand();
// The shipment code followed at once by "shipment kelv noclear", CR LF.
std::string ShipmentCommand();

inline constexpr char kRebootLoaderCommand[] = "reboot loader\r\n";
inline constexpr char kSumCommand[] = "sum\r\n";
inline constexpr char kDownloadFinalizeCommand[] = "downloadfinalize\r\n";

inline constexpr char kPromptAnswer[] = "\r\n>";  // "reboot loader", "downloadfinalize"
inline constexpr char kShipmentAnswer[] = "written\r\n>";
inline constexpr char kVersionAnswerEnd[] = ">>>";  // the loader's version answer

// The end of the "sum" answer: "0x", sum B, the prompt.
std::string SumAnswerEnd();
// The two lines the "sum" answer must hold.
std::string SumLineA();  // "SH SUM = 0x" and sum A
std::string SumLineB();  // "SUM: 0x00000000 : 0x00300000 = 0x" and sum B

}  // namespace norvane::protocol
