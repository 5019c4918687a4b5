/*
 * Implements the control wrappers as thin senders of Windows control messages: each method packs
 * its arguments into WPARAM and LPARAM and casts the reply back. They cache nothing, so the
 * control behind the window handle holds the state, and a wrapper bound by DDX_Control sees what
 * the dialog's own object sees.
 */
#include "platform/ui/controls.h"

#include "platform/ui/app.h"

namespace norvane::platform {

IMPLEMENT_DYNAMIC(CStatic, CWnd)

IMPLEMENT_DYNAMIC(CButton, CWnd)
int CButton::GetCheck() const {
  return static_cast<int>(SendMessage(BM_GETCHECK));
}
void CButton::SetCheck(int check) {
  SendMessage(BM_SETCHECK, static_cast<WPARAM>(check));
}
UINT CButton::GetState() const {
  return static_cast<UINT>(SendMessage(BM_GETSTATE));
}

IMPLEMENT_DYNAMIC(CEdit, CWnd)
void CEdit::SetSel(int start, int end, BOOL noScroll) {
  // The selection goes first, because EM_SCROLLCARET scrolls to wherever the caret is by then.
  SendMessage(EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(end));
  if (!noScroll) SendMessage(EM_SCROLLCARET);
}
void CEdit::SetSel(DWORD selection, BOOL noScroll) {
  // SHORT keeps the sign of each half: 0xFFFF0000 means start 0, end -1, which selects the whole
  // text instead of stopping at 65535.
  SetSel(static_cast<SHORT>(LOWORD(selection)), static_cast<SHORT>(HIWORD(selection)), noScroll);
}
DWORD CEdit::GetSel() const {
  // Both ends share 32 bits; the edit control replies -1 when the end is past 65535, so long texts
  // need the overload with two references.
  return static_cast<DWORD>(SendMessage(EM_GETSEL));
}
void CEdit::GetSel(int& start, int& end) const {
  DWORD s = 0;
  DWORD e = 0;
  SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  start = static_cast<int>(s);
  end = static_cast<int>(e);
}
int CEdit::GetFirstVisibleLine() const {
  return static_cast<int>(SendMessage(EM_GETFIRSTVISIBLELINE));
}
int CEdit::GetLineCount() const {
  return static_cast<int>(SendMessage(EM_GETLINECOUNT));
}
int CEdit::LineFromChar(int index) const {
  // An index of -1 survives the round trip through WPARAM and asks for the caret's line.
  return static_cast<int>(SendMessage(EM_LINEFROMCHAR, static_cast<WPARAM>(index)));
}
BOOL CEdit::LineScroll(int lines, int chars) {
  // The message wants the parameters the other way round: characters in WPARAM, lines in LPARAM.
  return static_cast<BOOL>(
      SendMessage(EM_LINESCROLL, static_cast<WPARAM>(chars), static_cast<LPARAM>(lines)));
}

IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
void CProgressCtrl::SetRange(short lower, short upper) {
  // Both bounds share one LPARAM, 16 bits each; wider ranges go through SetRange32.
  SendMessage(PBM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(lower), static_cast<WORD>(upper)));
}
void CProgressCtrl::SetRange32(int lower, int upper) {
  SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(lower), static_cast<LPARAM>(upper));
}
void CProgressCtrl::GetRange(int& lower, int& upper) const {
  PBRANGE range;
  SendMessage(PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
  lower = range.iLow;
  upper = range.iHigh;
}
int CProgressCtrl::SetPos(int position) {
  return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(position)));
}
int CProgressCtrl::GetPos() const {
  return static_cast<int>(SendMessage(PBM_GETPOS));
}
int CProgressCtrl::OffsetPos(int delta) {
  return static_cast<int>(SendMessage(PBM_DELTAPOS, static_cast<WPARAM>(delta)));
}

IMPLEMENT_DYNAMIC(CAnimateCtrl, CWnd)
BOOL CAnimateCtrl::Open(UINT id) {
  // Makes an integer resource name from the low 16 bits of the id.
  return Open(MAKEINTRESOURCE(static_cast<WORD>(id)));
}
BOOL CAnimateCtrl::Open(LPCSTR name) {
  return static_cast<BOOL>(SendMessage(ACM_OPEN, reinterpret_cast<WPARAM>(AfxGetResourceHandle()),
                                       reinterpret_cast<LPARAM>(name)));
}
BOOL CAnimateCtrl::Play(UINT from, UINT to, UINT repeat) {
  // The frames share one LPARAM, so a `to` of (UINT)-1 arrives as 0xFFFF in the high word.
  return static_cast<BOOL>(
      SendMessage(ACM_PLAY, static_cast<WPARAM>(repeat),
                  static_cast<LPARAM>(MAKELONG(static_cast<WORD>(from), static_cast<WORD>(to)))));
}
BOOL CAnimateCtrl::Stop() {
  return static_cast<BOOL>(SendMessage(ACM_STOP));
}
BOOL CAnimateCtrl::Close() {
  // Opening a null name is how the animation control's messages unload a clip.
  return static_cast<BOOL>(SendMessage(ACM_OPEN, 0, 0));
}
BOOL CAnimateCtrl::IsPlaying() const {
  return static_cast<BOOL>(SendMessage(ACM_ISPLAYING));
}

}  // namespace norvane::platform
