// The controls of the dialog templates, as the pages see them: member objects
// that dialog-data exchange binds to a template's control. Each talks to its
// control with the control's messages, so a wrapper and GetDlgItem's object
// behave the same.
//
//  - CStatic: a text (left or centred, sunken edge by WS_EX_CLIENTEDGE).
//  - CButton: push button, automatic radio button (checking one by a click
//    unchecks the other automatic radio buttons of its group; BN_CLICKED goes
//    to the parent on every click), group box.
//  - CEdit: a multi-line, read-only edit box with a selection and caret, and a
//    first visible line that scrolls. Lines are the text's own (CR LF or LF);
//    a front-end that wraps long lines for display does so itself. EN_SETFOCUS
//    and EN_KILLFOCUS go to the parent. There is no typing into it.
//  - CProgressCtrl: range 0 to 100 by default; positions are kept in range.
//  - CAnimateCtrl: plays an RLE8 AVI resource (type "AVI") on its own timer.
#pragma once

#include "platform/ui/dialog_template.h"
#include "platform/ui/window.h"

namespace norvane::platform {

class CStatic : public CWnd {
 public:
  DECLARE_DYNAMIC(CStatic);
};

class CButton : public CWnd {
 public:
  DECLARE_DYNAMIC(CButton);

  int GetCheck() const;
  void SetCheck(int check);
  UINT GetState() const;
};

class CEdit : public CWnd {
 public:
  DECLARE_DYNAMIC(CEdit);

  // Selects from `start` to `end` (-1: the end of the text; `start` -1 removes
  // the selection) and, unless `noScroll`, scrolls the caret into view.
  void SetSel(int start, int end, BOOL noScroll = FALSE);
  void SetSel(DWORD selection, BOOL noScroll = FALSE);
  DWORD GetSel() const;
  void GetSel(int& start, int& end) const;
  int GetFirstVisibleLine() const;
  int GetLineCount() const;
  int LineFromChar(int index = -1) const;
  BOOL LineScroll(int lines, int chars = 0);
};

class CProgressCtrl : public CWnd {
 public:
  DECLARE_DYNAMIC(CProgressCtrl);

  void SetRange(short lower, short upper);
  void SetRange32(int lower, int upper);
  void GetRange(int& lower, int& upper) const;
  int SetPos(int position);  // the previous position
  int GetPos() const;
  int OffsetPos(int delta);  // the previous position
};

class CAnimateCtrl : public CWnd {
 public:
  DECLARE_DYNAMIC(CAnimateCtrl);

  BOOL Open(UINT id);
  BOOL Open(LPCSTR name);
  // `to` (UINT)-1: the last frame; `repeat` (UINT)-1: without end.
  BOOL Play(UINT from, UINT to, UINT repeat);
  BOOL Stop();
  BOOL Close();
  BOOL IsPlaying() const;
};

namespace detail {
// The control object for a template control of `kind`; the dialog creates
// its window and owns it.
std::unique_ptr<CWnd> MakeControl(ControlKind kind);
}  // namespace detail

}  // namespace norvane::platform
