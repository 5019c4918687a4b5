// The nine pages of the wizard as the front-end sees them: template sizes,
// control rectangles and texts, in UTF-8. Shared by the layout tests.
#pragma once

#include <string>
#include <vector>

#include "platform/term/shell_names.h"

namespace norvane::platform::term::testing {

// In C++20 a u8 literal is an array of char8_t, which std::string does not accept, hence the cast;
// the bytes stay as they are. The text must end in a null, and copying stops at the first one.
inline std::string U8(const char8_t* text) {
  return reinterpret_cast<const char*>(text);
}

// Leaves the kind at ControlView's default. The other builders start from this one and change only
// what differs; id 0 serves for controls that no test needs to tell apart by id.
inline ControlView Static(DluRect r, const char8_t* text, int id = 0) {
  ControlView c;
  c.id = id;
  c.rect = r;
  c.text = U8(text);
  return c;
}

inline ControlView Version(DluRect r, const char8_t* text, int id) {
  ControlView c = Static(r, text, id);
  c.centred = true;
  c.sunken = true;
  return c;
}

inline ControlView Of(ControlKind kind, DluRect r, const char8_t* text, int id) {
  ControlView c = Static(r, text, id);
  c.kind = kind;
  return c;
}

// The middle button is either Next or Finish, never both, and Back and Cancel keep their places
// around it.
inline std::vector<ButtonView> WizardButtons(bool finish) {
  return {{WizardButton::kBack, U8(u8"< 戻る(B)"), true, true, false},
          {finish ? WizardButton::kFinish : WizardButton::kNext,
           finish ? U8(u8"完了") : U8(u8"次へ(N) >"), true, true, false},
          {WizardButton::kCancel, U8(u8"キャンセル"), true, true, false}};
}

inline PageView Page(int width, int height, std::vector<ControlView> controls,
                     bool finish = false) {
  PageView v;
  v.caption = U8(u8"HV82TLバージョンアップツール");
  v.widthDlu = width;
  v.heightDlu = height;
  v.controls = std::move(controls);
  v.buttons = WizardButtons(finish);
  return v;
}

// Forty numbered articles, each ended by CR LF, so the text also ends with a line break. The
// numbers make the first and last article easy to find in scrolled output.
inline std::string AgreementTextU8() {
  std::string text;
  for (int i = 1; i <= 40; ++i) {
    text += U8(u8"第") + std::to_string(i) +
            U8(u8"条　お客様は、本ソフトウェアを本電話機のバージョンアップの目的にのみ使用できます"
               u8"。\r\n");
  }
  return text;
}

// The pages come in wizard order, with the three possible endings last: success, no version-up
// needed, failure. Page() gives them all the same caption, so only place and contents tell them
// apart.
inline std::vector<PageView> AllPages() {
  std::vector<PageView> pages;
  pages.push_back(
      Page(263, 109,
           {Static({60, 6, 199, 91},
                   u8"HV82TLバージョンアップウィザードへようこそ\r\n\r\nこのウィザードを使って、HV8"
                   u8"2TLのファームウェアバージョンアップが可能です。\r\n\r\nバージョンアップ作業を"
                   u8"続けるには「次へ」をクリックして、次の画面で表示される使用許諾契約書に同意の"
                   u8"上作業を進めてください。\r\n\r\nバージョンアップ作業を終了させる場合には「キ"
                   u8"ャンセル」をクリックしてください。")}));
  // The text is set afterwards because Of() takes a char8_t literal, while the agreement is built
  // at run time as a std::string.
  ControlView edit = Of(ControlKind::kEdit, {60, 6, 211, 165}, u8"", 1007);
  edit.text = AgreementTextU8();
  // This frame encloses both radio buttons: it spans 167 to 184 vertically and they span 173 to
  // 183. It is hidden, so a layout that ignored visibility would draw a box around them, and over
  // the edit control, which reaches down to 171.
  ControlView group = Of(ControlKind::kGroupBox, {79, 167, 154, 17}, u8"", 0);
  group.visible = false;
  pages.push_back(
      Page(271, 186,
           {edit, Of(ControlKind::kRadioButton, {105, 173, 43, 10}, u8"同意する", 1005),
            Of(ControlKind::kRadioButton, {172, 173, 49, 10}, u8"同意しない", 1006), group}));
  // Some rectangles here overlap: the second text starts at 21 and is 28 high, so it ends at 49,
  // yet the third starts at 44. Rows cannot be taken straight from the heights. The third text
  // also breaks its line with a bare LF where other pages use CR LF.
  pages.push_back(Page(
      271, 188,
      {Static({60, 7, 154, 8}, u8"HV82TLのバージョンアップを開始します。"),
       Static({60, 21, 210, 28},
              u8"HV82TL（以下、本電話機と表記）を書換モードにしてパソコンとの接続を行います。"),
       Static({60, 44, 210, 33},
              u8"注意：本電話機の電池レベルの目盛り1の場合は書き込めませんので充電して電池レベルを"
              u8"目盛り３にしてから、作業を続行してください。\nリモートロック状態ではバージョンアッ"
              u8"プできませんので、リモートロックを解除してから作業を続行してください。"),
       Static(
           {60, 81, 210, 18},
           u8"１．本電話機とパソコンがUSBケーブルで接続されている場合はケーブルを抜いてください。"),
       Static({60, 97, 142, 8}, u8"２．本電話機の電源を切ってください。"),
       Static({60, 105, 210, 10},
              u8"３．本電話機の「７」「８」「９」のボタンを押しながら電源を入れてください。"),
       Static({60, 114, 210, 18},
              u8"４．本電話機の画面が「書換モード」になっているのを確認して、本電話機とパソコンをUS"
              u8"Bケーブルで接続してください。"),
       Static({60, 130, 210, 8}, u8"５．「次へ」をクリックして先に進んでください。")}));
  pages.push_back(Page(
      270, 175,
      {Static({60, 6, 200, 20}, u8"バージョンを確認中です。\r\nしばらくお待ちください。", 1015),
       Of(ControlKind::kProgress, {60, 60, 200, 12}, u8"", 1014),
       Static({150, 80, 30, 8}, u8"0%", 1001)}));
  // The controls are not listed from top to bottom: the two version labels at 28 come last, after
  // the boxes at 37 that they head. A layout following list order would put them underneath.
  pages.push_back(
      Page(271, 187,
           {Static({60, 65, 191, 62},
                   u8"バージョンアップには約20分程度かかります。\r\nその間は、電話機は使用不可にな"
                   u8"ります。\r\nまた途中で中断することも出来ません。\r\n途中で中断した場合、電話"
                   u8"機はバージョンアップを完了させるまで電源が入らなくなります。\r\n\r\nよろしけ"
                   u8"れば「次へ」を押してください。\r\n"),
            Static({60, 7, 127, 8}, u8"次のバージョンへ書換えを行います。"),
            Version({60, 37, 55, 14}, u8"1-2", 1021), Version({175, 37, 55, 14}, u8"1-3", 1022),
            Static({140, 38, 9, 8}, u8"→"), Static({60, 28, 61, 8}, u8"現在のバージョン"),
            Static({175, 28, 65, 8}, u8"新しいバージョン")}));
  // Built apart from the list because Of() has no parameter for the playing flag.
  ControlView animation = Of(ControlKind::kAnimation, {60, 40, 174, 27}, u8"", 1013);
  animation.playing = true;
  pages.push_back(
      Page(271, 186,
           {Static({60, 6, 200, 8}, u8"バージョンアップ中です。"),
            Static({60, 20, 205, 16},
                   u8"バージョンアップ中は電話機とパソコンからUSBケーブルをはずさないでください。"),
            animation, Of(ControlKind::kProgress, {60, 90, 200, 12}, u8"", 1000),
            Static({150, 106, 30, 8}, u8"53%", 1001),
            Static({60, 120, 200, 8}, u8"ダウンロード中", 1003)}));
  // From here on the pages pass true for finish, which turns the middle button into Finish.
  pages.push_back(
      Page(270, 133,
           {Static({60, 6, 135, 8}, u8"バージョンアップが成功しました。"),
            Static({60, 37, 210, 89},
                   u8"本電話機からUSBケーブルをはずして電源を入れなおしてください。\r\n")},
           true));
  // The current version 2-0 is above the offered 1-3, the case in which nothing is to be done.
  // Here the labels precede their boxes in the list, the reverse of the page that offers the
  // version-up.
  pages.push_back(
      Page(266, 112,
           {Static({60, 6, 145, 8}, u8"バージョンアップの必要はありません。"),
            Static({60, 29, 59, 8}, u8"現在のバージョン"),
            Static({177, 29, 66, 8}, u8"新しいバージョン"),
            Version({60, 38, 56, 13}, u8"2-0", 1021), Version({175, 38, 56, 13}, u8"1-3", 1022),
            Static({60, 69, 203, 22},
                   u8"本電話機には、バージョンアップするソフトウェアバージョンと同じ、もしくは新し"
                   u8"いバージョンが入っています。"),
            Static({60, 94, 203, 16},
                   u8"本電話機からUSBケーブルをはずして電源を入れなおしてください。\r\n")},
           true));
  pages.push_back(
      Page(267, 99,
           {Static({60, 6, 119, 8}, u8"バージョンアップに失敗しました。"),
            Static({60, 28, 196, 8}, u8"電話機との通信に失敗しました。", 1011),
            Static({60, 63, 206, 28},
                   u8"電話機の電源を一度切ってから、もう一度最初からやり直してください。", 1024)},
           true));
  return pages;
}

}  // namespace norvane::platform::term::testing
