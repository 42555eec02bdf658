// The mailbox's guarantees with real threads: every message is delivered
// once and answered once, Stop wakes every waiter and ends everything after
// it, and the main thread is told of everything that waits. Portable: the
// native build runs it under ThreadSanitizer.
#include "embedding/dll/app_channel.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"

namespace quillet {
namespace embedder {
namespace {

// Each test drives a real AppChannel, with std::thread playing the application where two sides are
// needed and the test body playing the main thread. Where notifications matter, the channel's
// opaque window pointer carries a recorder object, and the post function writes into that object
// instead of reaching a real window. The test body waits on the recorder before it acts, so the
// interleaving is controlled without sleeps. Results that a thread writes to plain locals are read
// only after that thread is joined.
constexpr auto kLimit = std::chrono::seconds(20);
constexpr unsigned kNotifyMessage = 0x8001;

// Stands in for the engine's window: records the notifications.
class Notifications {
 public:
  // Static, to fit AppChannel::Poster; the object comes back through the window pointer. It runs
  // on whichever thread changed the mailbox, for some events under the channel's lock, so it must
  // only record and never call into the channel.
  static void Post(void* window, unsigned message, MailboxEvent event) {
    auto* self = static_cast<Notifications*>(window);
    std::lock_guard<std::mutex> lock(self->mutex_);
    EXPECT_EQ(message, kNotifyMessage);
    self->events_.push_back(event);
    self->changed_.notify_all();
  }

  // Waits until `count` notifications came; false after the limit.
  bool WaitForCount(size_t count) {
    // The count is cumulative, as events are never removed, and the predicate is tested before
    // sleeping, so notifications that came earlier count too.
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, kLimit,
                             [&] { return events_.size() >= count; });
  }

  // Returns a copy, so the caller can compare or iterate without the mutex.
  std::vector<MailboxEvent> events() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<MailboxEvent> events_;
};

std::vector<uint8_t> Bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

// Gives a HostReply a valid function; these tests identify a reply by its user_data and never call
// this.
void IgnoreReply(const uint8_t*, size_t, void*) {}

TEST(AppChannel, DeliversEveryMessageOnceAndAnswersItOnce) {
  Notifications notifications;
  AppChannel channel(&Notifications::Post, &notifications, kNotifyMessage);
  constexpr int kMessages = 200;
  std::vector<std::vector<uint8_t>> replies;
  std::vector<QuilletSendResult> results;
  std::thread application([&] {
    for (int i = 0; i < kMessages; ++i) {
      const std::vector<uint8_t> message = Bytes("m" + std::to_string(i));
      // Starts filled so that an empty reply proves Send cleared the vector rather than left it
      // alone.
      std::vector<uint8_t> reply = Bytes("stale");
      results.push_back(channel.Send("channel/" + std::to_string(i % 3),
                                     message.data(), message.size(), &reply));
      replies.push_back(reply);
    }
  });
  for (int i = 0; i < kMessages; ++i) {
    // The sender waits for each answer: one message at a time, announced.
    ASSERT_TRUE(notifications.WaitForCount(i + 1));
    std::optional<AppMessage> message = channel.TakeMessage();
    ASSERT_TRUE(message.has_value()) << "message " << i;
    EXPECT_FALSE(channel.TakeMessage().has_value()) << "delivered twice";
    EXPECT_EQ(message->channel, "channel/" + std::to_string(i % 3));
    EXPECT_EQ(message->bytes, Bytes("m" + std::to_string(i)));
    // Every other answer is empty: a reply of zero bytes is a reply.
    const std::vector<uint8_t> answer =
        i % 2 == 0 ? Bytes("r" + std::to_string(i)) : std::vector<uint8_t>();
    // An empty vector's data() may be null, so Complete has to accept null with size 0, as it gets
    // for i = 1.
    EXPECT_TRUE(channel.Complete(message->id, answer.data(), answer.size()));
    // The sender may not have woken yet, so the id must stop waiting when it is answered, not when
    // Send returns.
    EXPECT_FALSE(channel.Complete(message->id, answer.data(), answer.size()))
        << "answered twice";
  }
  // The thread fills both vectors without a lock; joining it is what makes them readable here.
  application.join();
  ASSERT_EQ(replies.size(), static_cast<size_t>(kMessages));
  for (int i = 0; i < kMessages; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(results[i], kQuilletSendReplied);
    EXPECT_EQ(replies[i], i % 2 == 0 ? Bytes("r" + std::to_string(i))
                                     : std::vector<uint8_t>());
  }
  // Ids start at 1, so 200 messages numbered in turn end at 200, and 201 belongs to no sender.
  EXPECT_FALSE(channel.Complete(kMessages + 1, nullptr, 0)) << "unknown id";
  for (MailboxEvent event : notifications.events()) {
    EXPECT_EQ(event, MailboxEvent::kMessage);
  }
}

TEST(AppChannel, StopWakesEveryWaiterAndEndsEverythingAfterIt) {
  Notifications notifications;
  AppChannel channel(&Notifications::Post, &notifications, kNotifyMessage);
  static int reply_data = 0;
  // Queued before the sender exists and never taken, so that Stop has exactly one reply to hand
  // over.
  ASSERT_TRUE(channel.QueueHostReply(HostReply{&IgnoreReply, &reply_data}));

  // This and the next two start at the opposite of the expected outcome, so a call that writes
  // nothing fails the checks.
  QuilletSendResult sent = kQuilletSendReplied;
  std::vector<uint8_t> sent_reply = Bytes("stale");
  bool stop_seen = false;
  std::thread sender([&] {
    const std::vector<uint8_t> message = Bytes("waits");
    sent = channel.Send("c", message.data(), message.size(), &sent_reply);
  });
  std::thread stop_waiter([&] {
    stop_seen = channel.WaitForStop(
        static_cast<uint32_t>(std::chrono::milliseconds(kLimit).count()));
  });
  ASSERT_TRUE(notifications.WaitForCount(2));  // the host reply, the message
  // Taking the message empties the queue but leaves its sender waiting, so Stop has to wake
  // senders whose messages were already taken.
  std::optional<AppMessage> message = channel.TakeMessage();
  ASSERT_TRUE(message.has_value());

  const std::vector<HostReply> due = channel.Stop();
  sender.join();
  stop_waiter.join();
  EXPECT_EQ(sent, kQuilletSendStopped);
  EXPECT_TRUE(sent_reply.empty());
  EXPECT_TRUE(stop_seen);
  ASSERT_EQ(due.size(), 1u) << "the reply still owed goes to the caller";
  EXPECT_EQ(due[0].user_data, &reply_data);

  // After the stop: nothing waits, nothing is queued, nothing is posted.
  EXPECT_TRUE(channel.stopped());
  // The waiter lived on the stack of the sender, which has ended; the id must be unknown by now,
  // or the answer would be written there.
  EXPECT_FALSE(channel.Complete(message->id, nullptr, 0));
  std::vector<uint8_t> reply = Bytes("stale");
  EXPECT_EQ(channel.Send("c", nullptr, 0, &reply), kQuilletSendStopped);
  EXPECT_TRUE(reply.empty());
  EXPECT_FALSE(channel.QueueHostReply(HostReply{&IgnoreReply, nullptr}));
  channel.RequestText("late");
  channel.RequestClose();
  // A zero timeout must still report the stop, so the state has to be looked at before the time.
  EXPECT_TRUE(channel.WaitForStop(0));
  EXPECT_FALSE(channel.TakeMessage().has_value());
  EXPECT_FALSE(channel.TakeText().has_value());
  EXPECT_FALSE(channel.TakeCloseRequest());
  EXPECT_TRUE(channel.TakeHostReplies().empty());
  EXPECT_EQ(notifications.events().size(), 2u);
}

// A post that is slow to return (Send posts with the lock free): Stop waits
// for it, so that nothing is posted once Stop has returned.
struct SlowPost {
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false;
  bool released = false;
  bool left = false;

  static void Post(void* window, unsigned, MailboxEvent) {
    auto* self = static_cast<SlowPost*>(window);
    std::unique_lock<std::mutex> lock(self->mutex);
    self->entered = true;
    self->changed.notify_all();
    // Waiting gives up the mutex, which lets the test see entered and set released.
    self->changed.wait_for(lock, kLimit, [&] { return self->released; });
    self->left = true;
  }
};

TEST(AppChannel, StopWaitsForAPostUnderWay) {
  SlowPost slow;
  AppChannel channel(&SlowPost::Post, &slow, kNotifyMessage);
  QuilletSendResult sent = kQuilletSendReplied;
  std::thread sender([&] {
    std::vector<uint8_t> reply;
    sent = channel.Send("c", nullptr, 0, &reply);
  });
  {
    // Stop may start only once the post is entered; earlier, it could end the channel before Send
    // posts, leaving no post to wait for.
    std::unique_lock<std::mutex> lock(slow.mutex);
    ASSERT_TRUE(
        slow.changed.wait_for(lock, kLimit, [&] { return slow.entered; }));
  }
  std::mutex stop_mutex;
  std::condition_variable stop_changed;
  bool stop_returned = false;
  bool left_when_stop_returned = false;
  std::thread stopper([&] {
    channel.Stop();
    std::lock_guard<std::mutex> lock(stop_mutex);
    {
      // Taken inside stop_mutex; everywhere else just one of the two is held, so the order cannot
      // deadlock.
      std::lock_guard<std::mutex> slow_lock(slow.mutex);
      left_when_stop_returned = slow.left;
    }
    stop_returned = true;
    stop_changed.notify_all();
  });
  {
    // Stop must not return while the post is under way; give it the chance.
    std::unique_lock<std::mutex> lock(stop_mutex);
    // The stopper may simply not have run yet, so this check can only catch an early return;
    // left_when_stop_returned settles the order.
    EXPECT_FALSE(stop_changed.wait_for(lock, std::chrono::milliseconds(100),
                                       [&] { return stop_returned; }));
  }
  {
    std::lock_guard<std::mutex> lock(slow.mutex);
    slow.released = true;
    slow.changed.notify_all();
  }
  stopper.join();
  sender.join();
  EXPECT_TRUE(stop_returned);
  EXPECT_TRUE(left_when_stop_returned);
  EXPECT_EQ(sent, kQuilletSendStopped);
}

TEST(AppChannel, WaitForStopEndsAtItsTimeOut) {
  // With a null window the post function is not called, so no recorder is needed.
  AppChannel channel(&Notifications::Post, nullptr, kNotifyMessage);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(channel.WaitForStop(30));
  EXPECT_GE(std::chrono::steady_clock::now() - start,
            std::chrono::milliseconds(30));
}

TEST(AppChannel, AnnouncesTextAndCloseOncePerPendingRequest) {
  Notifications notifications;
  AppChannel channel(&Notifications::Post, &notifications, kNotifyMessage);
  channel.RequestText("first");
  channel.RequestText("second");  // replaces the first, not announced again
  channel.RequestClose();
  channel.RequestClose();
  EXPECT_EQ(channel.TakeText(), std::optional<std::string>("second"));
  EXPECT_FALSE(channel.TakeText().has_value());
  EXPECT_TRUE(channel.TakeCloseRequest());
  EXPECT_FALSE(channel.TakeCloseRequest());
  // TakeText emptied the slot, so this text is announced again: five requests give three
  // notifications, in a fixed order because one thread makes them all.
  channel.RequestText("third");
  EXPECT_EQ(
      notifications.events(),
      (std::vector<MailboxEvent>{MailboxEvent::kText, MailboxEvent::kClose,
                                 MailboxEvent::kText}));
}

}  // namespace
}  // namespace embedder
}  // namespace quillet
