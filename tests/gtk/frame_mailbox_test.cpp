// The hand-over between the wizard's user-interface thread and GTK's: the
// latest frame only, a frame waiting while GTK is busy is never forgotten, a
// message box is shown once and answered for itself only.
#include "platform/gtk/window_frame.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace norvane::platform::gtk {
namespace {

WindowFrame FrameOf(int page) {
  auto snapshot = std::make_shared<shell::SheetSnapshot>();
  snapshot->pageIndex = page;
  WindowFrame frame;
  frame.snapshot = snapshot;
  return frame;
}

TEST(FrameMailboxTest, GtkTakesTheLatestFrameAndAsksForTheOneThatWaited) {
  int wakes = 0;
  FrameMailbox mailbox([&] { ++wakes; });
  ASSERT_TRUE(mailbox.ReadyForFrame());
  mailbox.Publish(FrameOf(1));
  EXPECT_EQ(wakes, 1);
  // GTK has not shown it yet: the next state waits.
  EXPECT_FALSE(mailbox.ReadyForFrame());
  EXPECT_TRUE(mailbox.HasPending());
  FrameMailbox::Taken taken = mailbox.Take();
  ASSERT_TRUE(taken.frame.has_value());
  EXPECT_EQ(taken.frame->snapshot->pageIndex, 1);
  EXPECT_TRUE(mailbox.FrameShown());  // one waits: the user-interface thread is to give it
  ASSERT_TRUE(mailbox.ReadyForFrame());
  mailbox.Publish(FrameOf(2));
  mailbox.Publish(FrameOf(3));  // before GTK looked: only the latest counts
  taken = mailbox.Take();
  ASSERT_TRUE(taken.frame.has_value());
  EXPECT_EQ(taken.frame->snapshot->pageIndex, 3);
  EXPECT_FALSE(mailbox.Take().frame.has_value());
  EXPECT_FALSE(mailbox.FrameShown());
}

TEST(FrameMailboxTest, ABoxIsShownOnceAndTakesOnlyItsOwnAnswer) {
  FrameMailbox mailbox([] {});
  BoxRequest box;
  box.serial = 7;
  box.ids = {IDYES, IDNO};
  mailbox.OpenBox(box);
  FrameMailbox::Taken taken = mailbox.Take();
  ASSERT_TRUE(taken.box.has_value());
  EXPECT_FALSE(mailbox.Take().box.has_value());  // already shown
  mailbox.Answer(6, 0);                          // a box that is gone
  EXPECT_FALSE(mailbox.TakeAnswer().has_value());
  mailbox.Answer(7, 1);
  EXPECT_EQ(mailbox.TakeAnswer(), 1);
  mailbox.CloseBox();
  EXPECT_TRUE(mailbox.Take().boxClosed);
  mailbox.Quit();
  EXPECT_TRUE(mailbox.Take().quit);
}

// The two threads at full speed: GTK sees the last frame published, and a
// wake is asked for whenever something is left for it.
TEST(FrameMailboxTest, TwoThreadsLoseNoLastFrame) {
  std::atomic<int> wakes{0};
  FrameMailbox mailbox([&] { wakes.fetch_add(1); });
  constexpr int kFrames = 20000;
  std::atomic<bool> done{false};
  std::atomic<int> lastSeen{-1};
  std::thread gtk([&] {
    while (true) {
      const bool finished = done.load();
      FrameMailbox::Taken taken = mailbox.Take();
      if (taken.frame) lastSeen = taken.frame->snapshot->pageIndex;
      mailbox.FrameShown();
      if (finished && !taken.frame) break;
    }
  });
  int published = 0;
  for (int i = 0; i < kFrames; ++i) {
    if (mailbox.ReadyForFrame() || i == kFrames - 1) {
      mailbox.Publish(FrameOf(i));
      published = i;
    }
  }
  done = true;
  gtk.join();
  EXPECT_EQ(lastSeen.load(), published);
  EXPECT_GT(wakes.load(), 0);
}

}  // namespace
}  // namespace norvane::platform::gtk
