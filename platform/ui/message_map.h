// Run-time class information and message maps: the two things the pages ask
// of the framework's class hierarchy.
//
// A message map is a table per class of {message, handler} entries, looked up
// from the most derived class towards the root; the first entry that matches
// handles the message. There are no macros: a class writes its table as a
// static array and links it to its base class's table:
//
//   const MessageMap* CMyPage::GetThisMessageMap() {
//     static constexpr MessageMapEntry kEntries[] = {
//         OnMessage<&CMyPage::OnPaint>(WM_PAINT),
//         OnMessage<&CMyPage::OnTimer>(WM_TIMER),
//         OnCommand<&CMyPage::OnClickedAgree>(BN_CLICKED, 1005),
//     };
//     static constexpr MessageMap kMap{&CPropertyPage::GetThisMessageMap, kEntries};
//     return &kMap;
//   }
//   const MessageMap* CMyPage::GetMessageMap() const { return GetThisMessageMap(); }
//
// Handlers have the framework's signatures, chosen by the handler's type:
//   void OnX()                        WM_PAINT, WM_DESTROY, WM_CLOSE, commands
//   void OnTimer(UINT_PTR id)         WM_TIMER
//   int OnCreate(LPCREATESTRUCT)      WM_CREATE (-1 fails the creation)
//   void OnSysCommand(UINT, LPARAM)   WM_SYSCOMMAND
//   LRESULT OnX(WPARAM, LPARAM)       any message, result passed through
// A handler that wants the default processing as well calls Default() (or the
// base class's handler, which does).
#pragma once

#include <span>
#include <type_traits>

#include "platform/ui/ui_types.h"
#include "platform/win/messages.h"

namespace norvane::platform {

// Run-time class information under the class's own name: a page checks by it
// that its parent is the sheet class it expects (dynamic_cast works too).
struct CRuntimeClass {
  const char* m_lpszClassName;
  const CRuntimeClass* m_pBaseClass;
  BOOL IsDerivedFrom(const CRuntimeClass* base) const;
};

// The run-time class information of a class derived from CObject, as the
// framework spells it: DECLARE_DYNAMIC(CMyPage) in the class declares
// RuntimeClass() and the GetRuntimeClass() that returns it;
// IMPLEMENT_DYNAMIC(CMyPage, CPropertyPage) at namespace scope in its source
// defines RuntimeClass() under the class's own name, linked to its base.
#define DECLARE_DYNAMIC(class_name)                                            \
  const ::norvane::platform::CRuntimeClass* GetRuntimeClass() const override { \
    return RuntimeClass();                                                     \
  }                                                                            \
  static const ::norvane::platform::CRuntimeClass* RuntimeClass()
#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                       \
  const ::norvane::platform::CRuntimeClass* class_name::RuntimeClass() {                     \
    static const ::norvane::platform::CRuntimeClass kClass{#class_name,                      \
                                                           base_class_name::RuntimeClass()}; \
    return &kClass;                                                                          \
  }

class CObject {
 public:
  virtual ~CObject() = default;
  virtual const CRuntimeClass* GetRuntimeClass() const { return RuntimeClass(); }
  BOOL IsKindOf(const CRuntimeClass* cls) const;
  static const CRuntimeClass* RuntimeClass();
};

class CCmdTarget;
using MessageHandlerThunk = LRESULT (*)(CCmdTarget& target, WPARAM wParam, LPARAM lParam);

struct MessageMapEntry {
  UINT message;
  UINT code;  // WM_COMMAND: the notification code; 0 otherwise
  int id;     // WM_COMMAND: the control id; 0 otherwise
  MessageHandlerThunk invoke;
};

struct MessageMap {
  const MessageMap* (*base)();  // nullptr at the root
  std::span<const MessageMapEntry> entries;
};

class CCmdTarget : public CObject {
 public:
  DECLARE_DYNAMIC(CCmdTarget);

  virtual const MessageMap* GetMessageMap() const { return GetThisMessageMap(); }
  static const MessageMap* GetThisMessageMap();

 protected:
  // The entry that handles `message` (for WM_COMMAND: with `code` and `id`).
  const MessageMapEntry* FindMessageEntry(UINT message, UINT code, int id) const;
};

namespace detail {

template <class T>
struct HandlerClass;
template <class C, class R, class... A>
struct HandlerClass<R (C::*)(A...)> {
  using type = C;
};
template <class>
inline constexpr bool kUnsupportedHandler = false;

template <auto Handler>
LRESULT InvokeHandler(CCmdTarget& target, WPARAM wParam, LPARAM lParam) {
  using H = decltype(Handler);
  using C = typename HandlerClass<H>::type;
  C& self = static_cast<C&>(target);
  if constexpr (std::is_same_v<H, void (C::*)()>) {
    (self.*Handler)();
    return 0;
  } else if constexpr (std::is_same_v<H, void (C::*)(UINT_PTR)>) {
    (self.*Handler)(static_cast<UINT_PTR>(wParam));
    return 0;
  } else if constexpr (std::is_same_v<H, int (C::*)(LPCREATESTRUCT)>) {
    return (self.*Handler)(reinterpret_cast<LPCREATESTRUCT>(lParam));
  } else if constexpr (std::is_same_v<H, void (C::*)(UINT, LPARAM)>) {
    (self.*Handler)(static_cast<UINT>(wParam), lParam);
    return 0;
  } else if constexpr (std::is_same_v<H, LRESULT (C::*)(WPARAM, LPARAM)>) {
    return (self.*Handler)(wParam, lParam);
  } else {
    static_assert(kUnsupportedHandler<H>, "no message-map signature matches this handler");
    return 0;
  }
}

}  // namespace detail

template <auto Handler>
constexpr MessageMapEntry OnMessage(UINT message) {
  return MessageMapEntry{message, 0, 0, &detail::InvokeHandler<Handler>};
}

// A WM_COMMAND notification `code` (BN_CLICKED, EN_SETFOCUS, ...) from control `id`.
template <auto Handler>
constexpr MessageMapEntry OnCommand(UINT code, int id) {
  return MessageMapEntry{WM_COMMAND, code, id, &detail::InvokeHandler<Handler>};
}

}  // namespace norvane::platform
