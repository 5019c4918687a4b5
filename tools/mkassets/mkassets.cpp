// mkassets: makes the wizard's resource files at build time.
//
//   mkassets OUTDIR AGREEMENT_UTF8
//
// writes into OUTDIR the side picture (side_picture.bmp, bitmap 146), the
// animation (transfer.avi, AVI 147), icon 157 (icon_group.bin and its two
// images icon_32.bin and icon_16.bin), the agreement text in Shift_JIS with
// CR LF (agreement.txt, TEXT 150) and the nine page templates
// (dialog_<id>.bin). Exit status 0 on success, 1 with a message otherwise.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/dialog_template.h"
#include "res/dialog_templates.h"
#include "tools/mkassets/agreement_text.h"
#include "tools/mkassets/avi_writer.h"
#include "tools/mkassets/bmp_writer.h"
#include "tools/mkassets/handset_picture.h"
#include "tools/mkassets/icon_resource.h"
#include "tools/mkassets/transfer_clip.h"
#include "tools/mkassets/wizard_icon.h"

namespace {

using norvane::tools::Rgb;

// Gives false, after a message, when opening, writing or closing fails.
bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Closed before the check, because buffered bytes may reach the disk only now and a full disk
  // would otherwise go unnoticed.
  out.close();
  if (!out) std::fprintf(stderr, "mkassets: cannot write %s\n", path.c_str());
  return static_cast<bool>(out);
}

// Copies the drawing pixel by pixel into a Surface, the form that EncodeBmp24 takes.
std::vector<std::uint8_t> SidePicture() {
  const auto picture = norvane::tools::DrawHandsetPicture();
  norvane::platform::Surface surface(picture.width(), picture.height());
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const Rgb p = picture.At(x, y);
      surface.SetPixel(x, y, norvane::platform::RGB(p.r, p.g, p.b));
    }
  // As Windows keeps RT_BITMAP resources: without the file header.
  return norvane::tools::EncodeBmp24(surface, false);
}

// The clip's frames are palette indexes with rows from the top, as WriteRle8AviFromFrames expects,
// so they pass through unchanged. Their size must match the width and height set here.
std::vector<std::uint8_t> TransferClip() {
  const auto clip = norvane::tools::DrawTransferClip();
  norvane::tools::AviFormat format;
  format.width = norvane::tools::kClipWidth;
  format.height = norvane::tools::kClipHeight;
  // Milliseconds to microseconds.
  format.microSecPerFrame = norvane::tools::kClipFrameMs * 1000;
  for (const Rgb& c : clip.palette) format.palette.push_back({c.r, c.g, c.b});
  std::vector<std::vector<std::uint8_t>> frames;
  for (const auto& frame : clip.frames) frames.push_back(frame.pixels());
  return norvane::tools::WriteRle8AviFromFrames(format, frames);
}

// Draws both sizes separately instead of scaling one, encodes them, then builds the directory from
// the encoded sizes.
bool WriteIcon(const std::string& dir) {
  namespace res = norvane::res;
  const auto big = norvane::tools::DrawWizardIcon(32);
  const auto small = norvane::tools::DrawWizardIcon(16);
  const auto bigBytes = norvane::tools::EncodeIconImage(big);
  const auto smallBytes = norvane::tools::EncodeIconImage(small);
  // The entries point to `big` and `small`, which must stay alive until this call returns.
  const auto group = norvane::tools::EncodeIconDirectory({
      {&big, res::IDI_WIZARD_32, static_cast<std::uint32_t>(bigBytes.size())},
      {&small, res::IDI_WIZARD_16, static_cast<std::uint32_t>(smallBytes.size())},
  });
  return WriteFile(dir + "/icon_32.bin", bigBytes) && WriteFile(dir + "/icon_16.bin", smallBytes) &&
         WriteFile(dir + "/icon_group.bin", group);
}

bool WriteAgreement(const std::string& dir, const std::string& source) {
  // Binary mode hands the line ends over untouched; AgreementBytes settles them.
  std::ifstream in(source, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "mkassets: cannot read %s\n", source.c_str());
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::string error;
  const auto bytes = norvane::tools::AgreementBytes(text.str(), &error);
  // Tests for a missing result, not an empty one: an empty source gives an empty agreement.txt and
  // counts as success.
  if (!bytes) {
    std::fprintf(stderr, "mkassets: %s: %s\n", source.c_str(), error.c_str());
    return false;
  }
  return WriteFile(dir + "/agreement.txt", *bytes);
}

// Names each file after its dialog's id and stops at the first that can't be written; files
// written before it remain.
bool WriteDialogs(const std::string& dir) {
  for (const auto& dialog : norvane::res::WizardDialogTemplates()) {
    const std::string path = dir + "/dialog_" + std::to_string(dialog.id) + ".bin";
    if (!WriteFile(path, norvane::platform::SerializeDialogTemplate(dialog))) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: mkassets OUTDIR AGREEMENT_UTF8\n");
    return 1;
  }
  const std::string dir = argv[1];
  // The && chain runs the steps in order and skips the rest after a failure, so one message is
  // printed and earlier files stay in place. OUTDIR must already exist, because opening a file for
  // writing doesn't create its directory.
  const bool ok = WriteFile(dir + "/side_picture.bmp", SidePicture()) &&
                  WriteFile(dir + "/transfer.avi", TransferClip()) && WriteIcon(dir) &&
                  WriteAgreement(dir, argv[2]) && WriteDialogs(dir);
  return ok ? 0 : 1;
}
