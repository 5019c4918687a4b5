/*
 * Builds the wizard's pages as plain data: small helpers fill in the styles, font and caption that
 * pages share, one function per page lists its controls, and WizardDialogTemplates collects the
 * results in one list. Positions and sizes are dialog units, which scale with the page font.
 * Controls start at x = 60 or further right, leaving a strip free on the left. Texts that change
 * at run time have an ID of their own; fixed labels use IDC_STATIC.
 */
#include "res/dialog_templates.h"

namespace norvane::res {
namespace {

using platform::ControlKind;
using platform::ControlTemplate;
using platform::DialogTemplate;
using namespace platform;  // the style bits

// DS_SETFONT says that the template carries a font, so it belongs together with the font name and
// point size set in Page. WS_VISIBLE is absent: the template alone does not show the page.
constexpr DWORD kPageStyle = WS_CHILD | WS_DISABLED | WS_CAPTION | DS_SETFONT;
constexpr DWORD kVisibleChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kText = kVisibleChild | SS_LEFT;
constexpr DWORD kVersionBox = kVisibleChild | SS_CENTER;
constexpr DWORD kBar = kVisibleChild | WS_BORDER;

// Gives a page the shared style, caption and font. Changing the font here rescales every page,
// since dialog units derive from it.
DialogTemplate Page(WORD id, SHORT cx, SHORT cy, std::vector<ControlTemplate> controls) {
  DialogTemplate page;
  page.id = id;
  page.style = kPageStyle;
  page.cx = cx;
  page.cy = cy;
  page.caption = "HV82TLバージョンアップツール";
  page.fontName = "MS UI Gothic";
  page.pointSize = 9;
  page.controls = std::move(controls);
  return page;
}

// Pass an ID for a text that a page must find again; the default is shared by many labels and
// can't single one out.
ControlTemplate Text(SHORT x, SHORT y, SHORT cx, SHORT cy, const char* text, int id = IDC_STATIC) {
  return {ControlKind::Static, id, kText, 0, x, y, cx, cy, text};
}

// An empty, centred box with a sunken edge; the version is to be set through its ID.
ControlTemplate VersionBox(int id, SHORT x, SHORT y, SHORT cx, SHORT cy) {
  return {ControlKind::Static, id, kVersionBox, WS_EX_CLIENTEDGE, x, y, cx, cy, ""};
}

// Adjacent literals join into one text, so the line breaks on screen come from \r\n alone and not
// from the source lines.
DialogTemplate StartPage() {
  return Page(IDD_START, 263, 109,
              {Text(60, 6, 199, 91,
                    "HV82TLバージョンアップウィザードへようこそ\r\n\r\n"
                    "このウィザードを使って、HV82TLのファームウェアバージョンアップが可能です。"
                    "\r\n\r\n"
                    "バージョンアップ作業を続けるには「次へ」をクリックして、次の画面で表示される"
                    "使用許諾契約書に同意の上作業を進めてください。\r\n\r\n"
                    "バージョンアップ作業を終了させる場合には「キャンセル」をクリックしてください"
                    "。")});
}

// The agreement box starts empty and is read-only, so its text can be scrolled but not edited.
// Neither radio button is checked by the template.
DialogTemplate UseConsentPage() {
  // The edit box and the two radio buttons are one group; the hidden group
  // box starts the next, so that checking one button unchecks the other.
  return Page(
      IDD_USE_CONSENT, 271, 186,
      {{ControlKind::Edit, IDC_AGREEMENT,
        kVisibleChild | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY, 0, 60,
        6, 211, 165, ""},
       {ControlKind::Button, IDC_AGREE, kVisibleChild | BS_AUTORADIOBUTTON, 0, 105, 173, 43, 10,
        "同意する"},
       {ControlKind::Button, IDC_DISAGREE, kVisibleChild | BS_AUTORADIOBUTTON | WS_TABSTOP, 0, 172,
        173, 49, 10, "同意しない"},
       {ControlKind::Button, IDC_STATIC, WS_CHILD | BS_GROUPBOX | WS_GROUP, 0, 79, 167, 154, 17,
        ""}});
}

// The steps tell the user to unplug the cable, switch the phone off, switch it on holding 7, 8 and
// 9, reconnect once the rewriting mode shows, and click Next. Their order is part of the
// procedure. The note above them asks for a charged battery and a lifted remote lock.
DialogTemplate ConfirmVerUpPage() {
  return Page(
      IDD_CONFIRM_VERUP, 271, 188,
      {Text(60, 7, 154, 8, "HV82TLのバージョンアップを開始します。"),
       Text(60, 21, 210, 28,
            "HV82TL（以下、本電話機と表記）を書換モードにしてパソコンとの接続を行います。"),
       Text(60, 44, 210, 33,
            "注意：本電話機の電池レベルの目盛り1の場合は書き込めませんので充電して電池レベルを目盛"
            "り３にしてから、作業を続行してください。\n"
            "リモートロック状態ではバージョンアップできませんので、リモートロックを解除してから作"
            "業を続行してください。"),
       Text(60, 81, 210, 18,
            "１．本電話機とパソコンがUSBケーブルで接続されている場合はケーブルを抜いてください。"),
       Text(60, 97, 142, 8, "２．本電話機の電源を切ってください。"),
       Text(60, 105, 210, 10,
            "３．本電話機の「７」「８」「９」のボタンを押しながら電源を入れてください。"),
       Text(60, 114, 210, 18,
            "４．本電話機の画面が「書換モード」になっているのを確認して、本電話機とパソコンをUSBケ"
            "ーブルで接続してください。"),
       Text(60, 130, 210, 8, "５．「次へ」をクリックして先に進んでください。")});
}

// The bar ends at 60 + 170 = 230 and the percentage starts at 236, beside it. IDC_PERCENT also
// occurs on the download page, which is no clash because control IDs are looked up within one
// dialog.
DialogTemplate VerCheckProceedPage() {
  return Page(IDD_VERCHECK_PROCEED, 270, 175,
              {Text(60, 7, 200, 20, "バージョンを確認中です。\r\nしばらくお待ちください。",
                    IDC_CHECK_MESSAGE),
               {ControlKind::Progress, IDC_CHECK_BAR, kBar, 0, 60, 60, 170, 12, ""},
               Text(236, 62, 30, 8, "0%", IDC_PERCENT)});
}

// Warns that the update takes about 20 minutes, can't be interrupted, and leaves a phone that
// won't power on until an update is completed. The arrow at x = 140 sits between the version
// boxes, which span 60 to 115 and 175 to 230.
DialogTemplate ConfirmDownloadPage() {
  return Page(IDD_CONFIRM_DOWNLOAD, 271, 187,
              {Text(60, 65, 191, 62,
                    "バージョンアップには約20分程度かかります。\r\n"
                    "その間は、電話機は使用不可になります。\r\n"
                    "また途中で中断することも出来ません。\r\n"
                    "途中で中断した場合、電話機はバージョンアップを完了させるまで電源が入らなくなり"
                    "ます。\r\n\r\n"
                    "よろしければ「次へ」を押してください。\r\n"),
               Text(60, 7, 127, 8, "次のバージョンへ書換えを行います。"),
               VersionBox(IDC_CURRENT_VERSION, 60, 37, 55, 14),
               VersionBox(IDC_NEW_VERSION, 175, 37, 55, 14), Text(140, 38, 9, 8, "→"),
               Text(60, 28, 61, 8, "現在のバージョン"), Text(175, 28, 65, 8, "新しいバージョン")});
}

// At that scale the box of 174 × 27 units measures 261 × 40.5 pixels, so there is hardly any room
// to shrink it. The status line starts empty.
DialogTemplate DownLoadProceedPage() {
  // The animation's box holds the 260 × 40 pixel clip (1.5 pixels a unit).
  return Page(
      IDD_DOWNLOAD_PROCEED, 271, 186,
      {Text(60, 7, 200, 8, "バージョンアップ中です。"),
       Text(60, 21, 205, 18,
            "バージョンアップ中は電話機とパソコンからUSBケーブルをはずさないでください。"),
       {ControlKind::Animation, IDC_ANIMATION, kVisibleChild | ACS_CENTER, 0, 60, 50, 174, 27, ""},
       Text(60, 88, 205, 8, "", IDC_STATUS),
       {ControlKind::Progress, IDC_DOWNLOAD_BAR, kBar, 0, 60, 102, 170, 12, ""},
       Text(236, 104, 30, 8, "0%", IDC_PERCENT)});
}

DialogTemplate FinishSuccessPage() {
  return Page(
      IDD_FINISH_SUCCESS, 270, 133,
      {Text(60, 6, 135, 8, "バージョンアップが成功しました。"),
       Text(60, 37, 210, 89, "本電話機からUSBケーブルをはずして電源を入れなおしてください。\r\n")});
}

// Shown for a phone whose version is the same or newer. It uses the same two version IDs as the
// confirmation page.
DialogTemplate FinishNoNecessityPage() {
  return Page(
      IDD_FINISH_NO_NECESSITY, 266, 112,
      {Text(60, 6, 145, 8, "バージョンアップの必要はありません。"),
       Text(60, 29, 59, 8, "現在のバージョン"), Text(177, 29, 66, 8, "新しいバージョン"),
       VersionBox(IDC_CURRENT_VERSION, 60, 38, 56, 13),
       VersionBox(IDC_NEW_VERSION, 175, 38, 56, 13),
       Text(60, 69, 203, 22,
            "本電話機には、バージョンアップするソフトウェアバージョンと同じ、もしくは新しい"
            "バージョンが入っています。"),
       Text(60, 94, 203, 16, "本電話機からUSBケーブルをはずして電源を入れなおしてください。\r\n")});
}

// The reason and the advice have IDs so that they can be replaced; the reason's own text is just
// the words "failure reason".
DialogTemplate FinishNgPage() {
  return Page(
      IDD_FINISH_NG, 267, 99,
      {Text(60, 6, 119, 8, "バージョンアップに失敗しました。"),
       Text(60, 28, 196, 8, "失敗理由", IDC_FAILURE_REASON),
       Text(60, 63, 206, 28, "電話機の電源を一度切ってから、もう一度最初からやり直してください。",
            IDC_FAILURE_ADVICE)});
}

}  // namespace

// Built once, on the first call, and alive until the program ends, so the reference stays valid.
// The order is not that of the IDs: IDD_START (109) comes before IDD_CONFIRM_VERUP (106).
const std::vector<platform::DialogTemplate>& WizardDialogTemplates() {
  static const std::vector<DialogTemplate> kTemplates = {
      StartPage(),           UseConsentPage(),        ConfirmVerUpPage(),
      VerCheckProceedPage(), ConfirmDownloadPage(),   DownLoadProceedPage(),
      FinishSuccessPage(),   FinishNoNecessityPage(), FinishNgPage()};
  return kTemplates;
}

}  // namespace norvane::res
