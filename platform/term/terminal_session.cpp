#include "platform/term/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/win/messages.h"

namespace norvane::platform::term {
namespace {

// How long the terminal must be quiet before a lone ESC counts as the Escape
// key rather than the start of a sequence still on its way.
constexpr int kEscapeWaitMs = 40;
// The reader waits for input without end: the end of the session wakes it
// through its own pipe, so it never wakes just to look at its stop flag.
constexpr int kReaderWaitsForInput = -1;

bool IsStopKey(const InputEvent& e) {
  return e.kind == InputEvent::Kind::kChar && e.ctrl && !e.alt && (e.code == 'C' || e.code == '\\');
}

bool IsSuspendKey(const InputEvent& e) {
  return e.kind == InputEvent::Kind::kChar && e.ctrl && !e.alt && e.code == 'Z';
}

bool IsEscapeKey(const InputEvent& e) {
  return e.kind == InputEvent::Kind::kKey && e.code == VK_ESCAPE && !e.ctrl && !e.alt;
}

bool IsCloseKey(const InputEvent& e) {
  return e.kind == InputEvent::Kind::kKey && e.code == VK_F4 && e.alt && !e.ctrl;
}

}  // namespace

std::unique_ptr<TerminalSession> TerminalSession::Open(int fd, std::string* why) {
  std::unique_ptr<TerminalSession> s(new TerminalSession());
  s->fd_ = fd;
  // Catch the signals first: nothing may end the program from here on
  // without the wizard deciding.
  s->signals_ = std::make_unique<SignalPipe>();
  s->screen_ = CursesScreen::Open(fd, why);
  if (!s->screen_) return nullptr;
  int wake[2];
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    if (why) *why = "no pipe for the terminal's reader";
    return nullptr;
  }
  s->wakeRead_ = wake[0];
  s->wakeWrite_ = wake[1];
  // What was typed while the program started is already waiting.
  s->Drain(0);
  return s;
}

TerminalSession::~TerminalSession() {
  stopping_ = true;
  if (wakeWrite_ >= 0) {
    const char byte = 0;
    [[maybe_unused]] const ssize_t n = write(wakeWrite_, &byte, 1);
  }
  if (reader_.joinable()) reader_.join();
  screen_.reset();  // restores the terminal before the signals are given back
  if (wakeRead_ >= 0) close(wakeRead_);
  if (wakeWrite_ >= 0) close(wakeWrite_);
}

void TerminalSession::Start(Sink* sink) {
  sink_ = sink;
  if (!reader_.joinable()) reader_ = std::thread([this] { ReadLoop(); });
}

void TerminalSession::EndStartup() {
  startup_.Close();
  starting_ = false;
}

void TerminalSession::SetLocked(bool locked) {
  StopRequest act;
  {
    std::lock_guard lock(policyMutex_);
    act = policy_.SetLocked(locked);
  }
  if (act != StopRequest::kNone) {
    if (Sink* sink = sink_.load()) sink->OnStop(act);
  }
}

bool TerminalSession::TerminalGone() const {
  pollfd p{fd_, 0, 0};
  termios modes{};
  return (poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) ||
         tcgetattr(fd_, &modes) != 0;
}

void TerminalSession::Request(StopRequest request, bool terminalGone) {
  if (request == StopRequest::kHangup && terminalGone) {
    hungUp_ = true;
    if (screen_) screen_->Abandon();
  }
  StopRequest act;
  bool locked;
  {
    std::lock_guard lock(policyMutex_);
    locked = policy_.Locked();
    act = policy_.OnRequest(request);
  }
  Sink* sink = sink_.load();
  if (sink == nullptr) return;
  if (act != StopRequest::kNone) {
    sink->OnStop(act);
  } else if (locked && request != StopRequest::kHangup) {
    sink->OnRefused(request);  // after a hang-up nobody would see it
  }
}

bool TerminalSession::Locked() {
  std::lock_guard lock(policyMutex_);
  return policy_.Locked();
}

void TerminalSession::Deliver(const InputEvent& event) {
  if (starting_) {
    startup_.Record(event);
    return;
  }
  if (IsStopKey(event)) {
    Request(StopRequest::kInterrupt);
    return;
  }
  Sink* sink = sink_.load();
  if (sink == nullptr) return;
  const bool refusable = IsSuspendKey(event) || IsEscapeKey(event) || IsCloseKey(event);
  if (refusable && Locked()) {
    // Refused, and so forgotten: queued as a key it would wait out a pause
    // and close the page that follows before anyone has read it.
    sink->OnRefused(StopRequest::kInterrupt);
    return;
  }
  if (IsSuspendKey(event)) return;  // a wizard that stops half-way helps nobody
  sink->OnInput(event);
}

void TerminalSession::Drain(int waitMs) {
  std::vector<InputEvent> events;
  char buffer[512];
  while (true) {
    pollfd p{fd_, POLLIN, 0};
    const int ready = poll(&p, 1, parser_.HasPending() ? kEscapeWaitMs : waitMs);
    if (ready <= 0 || (p.revents & POLLIN) == 0) break;
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n <= 0) break;
    parser_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)), events);
  }
  parser_.Flush(events);
  for (const InputEvent& e : events) startup_.Record(e);
}

void TerminalSession::ReadLoop() {
  std::vector<InputEvent> events;
  char buffer[512];
  while (!stopping_) {
    pollfd fds[3] = {{wakeRead_, POLLIN, 0}, {signals_->Fd(), POLLIN, 0}, {fd_, POLLIN, 0}};
    const nfds_t count = hungUp_ ? 2 : 3;
    const int ready = poll(fds, count, parser_.HasPending() ? kEscapeWaitMs : kReaderWaitsForInput);
    if (ready < 0 && errno != EINTR) break;
    // Signals first: a request that came before a key is decided before it.
    if ((fds[1].revents & POLLIN) != 0) {
      for (int signal : signals_->Take()) {
        switch (signal) {
          case SIGINT:
          case SIGQUIT:
            Request(StopRequest::kInterrupt);
            break;
          case SIGTERM:
            Request(StopRequest::kTerminate);
            break;
          case SIGHUP:
            // A hang-up signal is a request to stop; whether the terminal
            // went with it is its own question: one that still answers is
            // put back as it was at the end.
            Request(StopRequest::kHangup, TerminalGone());
            break;
          case SIGWINCH:
            if (Sink* sink = sink_.load(); sink && !hungUp_) sink->OnResize();
            break;
          case SIGTSTP:
            // The wizard is not suspended; on a page that refuses to stop,
            // the signal is refused with the note that Ctrl+Z gets.
            if (Sink* sink = sink_.load(); sink && !hungUp_ && Locked()) {
              sink->OnRefused(StopRequest::kInterrupt);
            }
            break;
          default:
            break;
        }
      }
    }
    events.clear();
    if (ready == 0 && parser_.HasPending()) parser_.Flush(events);
    if (count == 3 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      const ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n > 0) {
        parser_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)), events);
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        Request(StopRequest::kHangup, true);  // the terminal is gone
      }
    }
    for (const InputEvent& e : events) Deliver(e);
  }
}

}  // namespace norvane::platform::term
