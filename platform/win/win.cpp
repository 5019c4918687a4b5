/*
 * Runs a Win32-style message loop on top of the platform clock. A process-wide registry maps each
 * handle to its procedure, its parent and the queue of the thread that created it. Posting adds to
 * that queue under its lock and then notifies the clock, which ends a wait in WaitForWork; the
 * owner thread peeks and dispatches, reaching the procedure through SendMessage. Paints and timer
 * messages are made up from the queue's lists when no posted message or input matches. Neither the
 * registry's nor a queue's lock is held while a procedure runs, so it may call back into these
 * functions.
 */
#include "platform/win/win.h"

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/clock/clock.h"

namespace norvane::platform {
namespace {

struct Timer {
  HWND hwnd;
  std::uintptr_t id;
  UINT period;
  // Absolute clock tick, not a remaining time, so it can be compared directly with Now() and with
  // a wait's deadline.
  std::uint64_t due;
  std::uint64_t order;  // equal due times fire in the order they were set
};

// One queue per thread. Posted messages may come from any thread; timers and
// paints are touched only by the owner thread, but share the lock for safety.
struct ThreadQueue {
  std::mutex mutex;
  std::deque<MSG> posted;
  std::deque<MSG> input;  // keys, mouse, the system menu: after everything posted
  std::vector<Timer> timers;
  std::vector<HWND> invalid;  // in order of invalidation
  std::uint64_t timerOrder = 0;
  std::uint64_t paintGeneration = 0;  // counts invalidations
  // Starts at 1 because InputEpoch returns 0 for a missing window, and that 0 must not match a
  // queue.
  std::uint64_t inputEpoch = 1;       // the input in `input` belongs to it
};

struct WindowRecord {
  WindowProcedure* procedure;
  HWND parent;
  // Shared, so that a poster holding a copy of the record can still lock the queue after the
  // window is removed or its thread has ended.
  std::shared_ptr<ThreadQueue> queue;
};

// Made on a thread's first use; windows created later on that thread share it.
std::shared_ptr<ThreadQueue>& CurrentQueue() {
  thread_local std::shared_ptr<ThreadQueue> queue = std::make_shared<ThreadQueue>();
  return queue;
}

// Handles come from a counter that only grows, so a destroyed window's handle is not given to a
// later one and simply fails to resolve. Find copies the record out, which lets callers use it
// after the lock is released.
class Registry {
 public:
  HWND Add(WindowRecord record) {
    std::lock_guard lock(mutex_);
    const HWND hwnd = reinterpret_cast<HWND>(next_++);
    windows_.emplace(hwnd, std::move(record));
    return hwnd;
  }
  bool Find(HWND hwnd, WindowRecord* out) {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(hwnd);
    if (it == windows_.end()) return false;
    if (out) *out = it->second;
    return true;
  }
  void Remove(HWND hwnd) {
    std::lock_guard lock(mutex_);
    windows_.erase(hwnd);
  }
  std::vector<HWND> ChildrenOf(HWND parent) {
    std::lock_guard lock(mutex_);
    std::vector<HWND> children;
    for (auto& [hwnd, record] : windows_) {
      if (record.parent == parent) children.push_back(hwnd);
    }
    return children;
  }

 private:
  std::mutex mutex_;
  std::uintptr_t next_ = 0x10010;  // handles look like handles, never like small ints
  std::map<HWND, WindowRecord> windows_;
};

Registry& Windows() {
  static Registry registry;
  return registry;
}

// Both ends are included: 0x0100 to 0x0102 lets WM_KEYDOWN, WM_KEYUP and WM_CHAR through but not
// WM_TIMER (0x0113).
bool InRange(UINT message, UINT first, UINT last) {
  return (first == 0 && last == 0) || (message >= first && message <= last);
}

// A message without a window, such as WM_QUIT, passes only when there is no filter.
bool Matches(HWND hwnd, HWND filter) {
  return filter == nullptr || hwnd == filter;
}

std::function<bool(int)>& KeyStateSource() {
  static std::function<bool(int)> source;
  return source;
}

// One value per thread, so a failing call on one thread cannot overwrite what another is about to
// read.
thread_local DWORD lastError = 0;

bool TakeFrom(std::deque<MSG>& queue, MSG* msg, HWND filter, UINT first, UINT last, bool remove) {
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    if (Matches(it->hwnd, filter) && InRange(it->message, first, last)) {
      *msg = *it;
      // The erase invalidates the iterator, so the function must return without advancing it.
      if (remove) queue.erase(it);
      return true;
    }
  }
  return false;
}

// Takes the next message of `queue` by Windows' priorities: posted messages,
// then input, then paint, then timers. So a state that a handler posts (a
// page's wizard buttons) takes effect before input that was queued earlier.
// Caller holds the lock.
bool TakeMessage(ThreadQueue& q, MSG* msg, HWND filter, UINT first, UINT last, bool remove,
                 std::uint64_t now) {
  if (TakeFrom(q.posted, msg, filter, first, last, remove)) return true;
  if (TakeFrom(q.input, msg, filter, first, last, remove)) return true;
  if (InRange(WM_PAINT, first, last)) {
    for (HWND hwnd : q.invalid) {
      if (Matches(hwnd, filter)) {
        *msg = MSG{hwnd, WM_PAINT, 0, 0, static_cast<DWORD>(now)};
        return true;  // stays until validated
      }
    }
  }
  if (InRange(WM_TIMER, first, last)) {
    // The earliest due time wins, then the lower order: of two timers due at 100 with orders 3 and
    // 5, the one with order 3 fires first.
    Timer* best = nullptr;
    for (Timer& t : q.timers) {
      if (t.due <= now && Matches(t.hwnd, filter) &&
          (best == nullptr || t.due < best->due || (t.due == best->due && t.order < best->order))) {
        best = &t;
      }
    }
    if (best != nullptr) {
      *msg = MSG{best->hwnd, WM_TIMER, best->id, 0, static_cast<DWORD>(now)};
      if (remove) {
        // Counted from now, not from the old due time, so missed periods are not made up: a period
        // of 50 due at 100 but taken at 180 is next due at 230. The fresh order puts it behind
        // timers already waiting for the same tick.
        best->due = now + best->period;
        best->order = q.timerOrder++;
      }
      return true;
    }
  }
  return false;
}

}  // namespace

HWND CreateWindowHandle(WindowProcedure* procedure, HWND parent) {
  return Windows().Add(WindowRecord{procedure, parent, CurrentQueue()});
}

BOOL DestroyWindow(HWND hwnd) {
  WindowRecord record;
  if (!Windows().Find(hwnd, &record)) return FALSE;
  // Sent while the handle and the children still resolve, so the handler can use them. Timers and
  // paint marks are cleared afterwards, which also removes those the handler itself set.
  if (record.procedure) record.procedure->HandleMessage(hwnd, WM_DESTROY, 0, 0);
  // ChildrenOf returns a list of its own, so the recursive calls can erase from the registry while
  // this loop runs.
  for (HWND child : Windows().ChildrenOf(hwnd)) DestroyWindow(child);
  {
    std::lock_guard lock(record.queue->mutex);
    std::erase_if(record.queue->timers, [hwnd](const Timer& t) { return t.hwnd == hwnd; });
    std::erase(record.queue->invalid, hwnd);
  }
  Windows().Remove(hwnd);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  return hwnd != nullptr && Windows().Find(hwnd, nullptr);
}

HWND GetParent(HWND hwnd) {
  WindowRecord record;
  return Windows().Find(hwnd, &record) ? record.parent : nullptr;
}

WindowProcedure* GetWindowProcedure(HWND hwnd) {
  WindowRecord record;
  return Windows().Find(hwnd, &record) ? record.procedure : nullptr;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowRecord record;
  if (!Windows().Find(hwnd, &record) || record.procedure == nullptr) return 0;
  return record.procedure->HandleMessage(hwnd, message, wParam, lParam);
}

namespace {

// The member pointer chooses between the posted and the input deque; both share the lookup, the
// epoch check and the wake-up.
BOOL Enqueue(std::deque<MSG> ThreadQueue::*which, HWND hwnd, UINT message, WPARAM wParam,
             LPARAM lParam, std::uint64_t epoch = kCurrentInputEpoch) {
  WindowRecord record;
  if (!Windows().Find(hwnd, &record)) return FALSE;
  {
    // The epoch is looked at under the lock that DiscardInput takes: input
    // of an ended epoch is never queued after the queue was emptied of it.
    std::lock_guard lock(record.queue->mutex);
    if (epoch != kCurrentInputEpoch && epoch != record.queue->inputEpoch) return FALSE;
    ((*record.queue).*which)
        .push_back(MSG{hwnd, message, wParam, lParam, static_cast<DWORD>(TheClock().Now())});
  }
  // Comes after the lock is released, so a woken owner thread can take the queue at once.
  TheClock().Notify();
  return TRUE;
}

}  // namespace

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return Enqueue(&ThreadQueue::posted, hwnd, message, wParam, lParam);
}

BOOL PostInputMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, std::uint64_t epoch) {
  return Enqueue(&ThreadQueue::input, hwnd, message, wParam, lParam, epoch);
}

std::uint64_t InputEpoch(HWND hwnd) {
  WindowRecord record;
  if (!Windows().Find(hwnd, &record)) return 0;
  std::lock_guard lock(record.queue->mutex);
  return record.queue->inputEpoch;
}

std::uint64_t DiscardInput() {
  ThreadQueue& q = *CurrentQueue();
  std::lock_guard lock(q.mutex);
  q.input.clear();
  // Clearing and counting happen under one lock. If the epoch goes from 1 to 2 here, input still
  // arriving with 1 is refused by Enqueue, while posted messages stay untouched.
  return ++q.inputEpoch;
}

void PostQuitMessage(int exitCode) {
  ThreadQueue& q = *CurrentQueue();
  {
    std::lock_guard lock(q.mutex);
    q.posted.push_back(MSG{nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0, 0});
  }
  TheClock().Notify();
}

BOOL PeekMessage(MSG* msg, HWND filter, UINT first, UINT last, UINT remove) {
  if (msg == nullptr) return FALSE;
  // One reading serves both to decide which timers are due and to stamp a paint or timer message.
  const std::uint64_t now = TheClock().Now();
  ThreadQueue& q = *CurrentQueue();
  std::lock_guard lock(q.mutex);
  return TakeMessage(q, msg, filter, first, last, (remove & PM_REMOVE) != 0, now) ? TRUE : FALSE;
}

BOOL GetMessage(MSG* msg, HWND filter, UINT first, UINT last) {
  while (!PeekMessage(msg, filter, first, last, PM_REMOVE)) WaitForWork(kForever);
  return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL TranslateMessage(const MSG*) {
  return FALSE;
}

bool PumpMessages(const std::function<bool(const MSG&)>& take) {
  // The timers handled so far in this pump; a full list ends it too.
  struct TimerId {
    HWND hwnd;
    std::uintptr_t id;
  };
  // Room for eight different timers. The pump ends when the eighth has been dispatched, so the
  // index below stays in range.
  std::array<TimerId, 8> handled{};
  std::size_t handledCount = 0;
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (take && !take(msg)) return false;
    bool again = false;
    if (msg.message == WM_TIMER) {
      again = std::any_of(handled.begin(), handled.begin() + handledCount, [&](const TimerId& t) {
        return t.hwnd == msg.hwnd && t.id == msg.wParam;
      });
      if (!again) handled[handledCount++] = TimerId{msg.hwnd, msg.wParam};
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
    // Checked after the dispatch, so the repeated timer's message is not lost: with timers A, B, A
    // the second A is still handled, then the pump ends.
    if (again || handledCount == handled.size()) break;
  }
  return true;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (msg == nullptr || msg->hwnd == nullptr) return 0;
  const LRESULT result = SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
  // Without this the mark would stay and the same WM_PAINT would be returned again and again.
  if (msg->message == WM_PAINT) ValidateWindow(msg->hwnd);
  return result;
}

void InvalidateWindow(HWND hwnd) {
  WindowRecord record;
  if (!Windows().Find(hwnd, &record)) return;
  {
    std::lock_guard lock(record.queue->mutex);
    auto& invalid = record.queue->invalid;
    // A window already marked keeps its place and gets one WM_PAINT, yet the generation below
    // counts every call.
    if (std::find(invalid.begin(), invalid.end(), hwnd) == invalid.end()) invalid.push_back(hwnd);
    ++record.queue->paintGeneration;
  }
  TheClock().Notify();
}

void ValidateWindow(HWND hwnd) {
  WindowRecord record;
  if (!Windows().Find(hwnd, &record)) return;
  std::lock_guard lock(record.queue->mutex);
  std::erase(record.queue->invalid, hwnd);
}

std::uintptr_t SetTimer(HWND hwnd, std::uintptr_t id, UINT elapse) {
  WindowRecord record;
  if (!Windows().Find(hwnd, &record)) return 0;
  const std::uint64_t now = TheClock().Now();
  std::lock_guard lock(record.queue->mutex);
  auto& timers = record.queue->timers;
  auto it = std::find_if(timers.begin(), timers.end(),
                         [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  // With 200 set at tick 1000 the first message is due at 1200, whether the id is new or replaces
  // a running one.
  const Timer timer{hwnd, id, elapse, now + elapse, record.queue->timerOrder++};
  if (it != timers.end()) {
    *it = timer;
  } else {
    timers.push_back(timer);
  }
  return id;
}

BOOL KillTimer(HWND hwnd, std::uintptr_t id) {
  WindowRecord record;
  if (!Windows().Find(hwnd, &record)) return FALSE;
  std::lock_guard lock(record.queue->mutex);
  const auto removed = std::erase_if(record.queue->timers,
                                     [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  return removed > 0 ? TRUE : FALSE;
}

std::uint64_t PaintGeneration() {
  ThreadQueue& q = *CurrentQueue();
  std::lock_guard lock(q.mutex);
  return q.paintGeneration;
}

bool HasWork() {
  MSG msg;
  return PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE) != FALSE;
}

bool WaitForWork(std::uint64_t deadline) {
  Clock& clock = TheClock();
  for (;;) {
    std::uint64_t wake = deadline;
    {
      ThreadQueue& q = *CurrentQueue();
      std::lock_guard lock(q.mutex);
      if (!q.posted.empty() || !q.input.empty() || !q.invalid.empty()) return true;
      // The wait must end at the earliest timer: with a deadline of 500 and a timer due at 300, it
      // wakes at 300.
      for (const Timer& t : q.timers) wake = std::min(wake, t.due);
    }
    const std::uint64_t now = clock.Now();
    if (wake <= now) return HasWork();  // a timer is due, or the deadline passed
    BeforeBlocking(0);                  // the front-end's poke ends this wait
    // Reached with the queue unlocked, since a poster needs that lock before it can notify. True
    // means an event came; otherwise the loop looks at the queue and timers again.
    if (clock.WaitIdle(wake)) return true;
    if (clock.Now() >= deadline) return HasWork();
  }
}

void SetLastError(DWORD code) {
  lastError = code;
}
DWORD GetLastError() {
  return lastError;
}

short GetAsyncKeyState(int virtualKey) {
  // 0x8000 is the sign bit of a 16-bit short, so a held key reads as a negative value.
  auto& source = KeyStateSource();
  return (source && source(virtualKey)) ? static_cast<short>(0x8000) : 0;
}

void SetKeyStateSource(std::function<bool(int)> isHeld) {
  KeyStateSource() = std::move(isHeld);
}

}  // namespace norvane::platform
