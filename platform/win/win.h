// Windows, the thread message queue and window timers: the part of the Win32
// user interface that the system's procedures rely on.
//
// Each thread has one queue. A window belongs to the thread that created it;
// SendMessage calls its procedure at once (on that thread), PostMessage queues
// the message for it. PeekMessage returns what Windows returns first: posted
// messages, then input (keys, mouse, the system menu's commands, queued by
// PostInputMessage), then WM_PAINT for an invalidated window, then WM_TIMER
// for a due timer. So a state that a handler posts while it handles one
// input (a page's wizard buttons on activation) takes effect before the next
// input, even one that was queued earlier.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/win/messages.h"
#include "platform/win/types.h"

namespace norvane::platform {

// What a window does with its messages. The window framework (platform/ui)
// implements it with message maps.
class WindowProcedure {
 public:
  virtual ~WindowProcedure() = default;
  virtual LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

// Creates a window owned by the calling thread. `procedure` is not owned and
// must outlive the window. No message is sent by the creation itself.
HWND CreateWindowHandle(WindowProcedure* procedure, HWND parent = nullptr);

// Sends WM_DESTROY to the window, destroys its children, kills its timers and
// forgets the handle. Messages still queued for it are dropped on dispatch.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
HWND GetParent(HWND hwnd);
WindowProcedure* GetWindowProcedure(HWND hwnd);

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Input acts only on the screen it was made on. Each thread's queue counts
// input epochs: DiscardInput (a page change calls it) drops the input still
// queued and begins the next epoch, and input posted for an epoch that has
// ended is dropped at once. A front-end notes the epoch of what it shows
// (InputEpoch) and posts the user's input with it.
inline constexpr std::uint64_t kCurrentInputEpoch = UINT64_MAX;
// The epoch of the queue of `hwnd`'s thread; any thread. 0 for a window that
// is not there.
std::uint64_t InputEpoch(HWND hwnd);
// The calling thread's queue: drops the queued input; returns the new epoch.
std::uint64_t DiscardInput();

// Queues input that the user made (what a front-end feeds in) for `epoch`
// (kCurrentInputEpoch: whatever is shown now); any thread. FALSE for a window
// that is not there and for input of an epoch that has ended.
BOOL PostInputMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                      std::uint64_t epoch = kCurrentInputEpoch);
// Posts a message without window to the calling thread's queue.
void PostQuitMessage(int exitCode);

// `filter` nullptr: any window of the thread. `first`/`last` 0/0: any message.
BOOL PeekMessage(MSG* msg, HWND filter, UINT first, UINT last, UINT remove);
// Waits for a message; FALSE when it is WM_QUIT.
BOOL GetMessage(MSG* msg, HWND filter, UINT first, UINT last);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
// Translates and dispatches the calling thread's waiting messages (WM_QUIT
// included: it has no window and is dropped), so that a long procedure keeps
// the screen alive between its steps. It ends when the queue is empty, or
// once a timer comes a second time within the pump: a timer whose handler
// takes longer than its period (an animation's frame on a slow machine or a
// fast clock) is due again as soon as it has been handled, so the queue would
// never run empty; the next pump takes it again. `take`, when given, sees
// each message before it is dispatched; false ends the pump at once, without
// dispatching that message, and PumpMessages returns false.
bool PumpMessages(const std::function<bool(const MSG&)>& take = nullptr);

// Marks a window for WM_PAINT (synthesized once the queue is otherwise empty);
// ValidateWindow clears the mark. DispatchMessage of WM_PAINT validates.
void InvalidateWindow(HWND hwnd);
void ValidateWindow(HWND hwnd);
// Counts the invalidations of the calling thread's windows: what a window
// shows has changed since the count was last read when it differs.
std::uint64_t PaintGeneration();

// Window timers without callback. Setting an id that runs replaces it, so the
// period counts from now. Returns the id, or 0 for an invalid window.
std::uintptr_t SetTimer(HWND hwnd, std::uintptr_t id, UINT elapse);
BOOL KillTimer(HWND hwnd, std::uintptr_t id);

// The wait of the user-interface thread, in the spirit of
// MsgWaitForMultipleObjects: returns true as soon as the calling thread's
// queue has something to take (a posted message, input, a paint, a due
// timer) or an event source has notified the clock; false when `deadline` (a
// clock tick, kForever for none) has passed. The thread's BeforeBlocking
// (platform/clock) runs each time just before it blocks.
bool WaitForWork(std::uint64_t deadline);

// Does the calling thread's queue hold something PeekMessage would return?
bool HasWork();

// The calling thread's last-error value.
void SetLastError(DWORD code);
DWORD GetLastError();

// Key state: the high bit (0x8000) is set while the key is held. The source is
// set by a front-end or a test; without one no key is held.
short GetAsyncKeyState(int virtualKey);
void SetKeyStateSource(std::function<bool(int virtualKey)> isHeld);

}  // namespace norvane::platform
