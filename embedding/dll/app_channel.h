// The mailbox between the application thread and the engine's main thread.
//
// The application thread sends a message and waits; the message is queued
// here and the main thread is woken by a message posted to the engine's
// window. The main thread takes the message, answers it (now or later, from
// any thread) with Complete, and the waiting sender returns with the reply.
// Drawing and close requests travel the same way without waiting, and so do
// the empty replies to messages the host sends to the application.
//
// Stop ends all of it: the waiting sender is woken with an empty reply, later
// sends fail at once, nothing is posted to the window any more, and the
// replies still owed to the host are handed to the caller.
//
// All members are thread-safe; one lock (slim_lock.h) guards the whole
// state, and no callback runs while it is held. Notifications are posted
// under it, but for a message's, which Send posts with the lock free; none
// may block or call back.
//
// Portable but for the window constructor, so that the native build runs
// the mailbox's tests under ThreadSanitizer.
#ifndef QUILLET_EMBEDDING_DLL_APP_CHANNEL_H_
#define QUILLET_EMBEDDING_DLL_APP_CHANNEL_H_

#if defined(_WIN32)
#include <windows.h>
#endif

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "embedding/app_interface.h"
#include "embedding/dll/slim_lock.h"
#include "embedding/flutter_messenger.h"

namespace quillet {
namespace embedder {

// What a notification posted to the engine's window asks for (its wparam).
enum class MailboxEvent : uintptr_t {
  kMessage = 1,    // a message from the application waits
  kText = 2,       // the application drew new text
  kClose = 3,      // the application asked to close the window
  kHostReply = 4,  // replies to the host's messages are due
};

// A message from the application, waiting for its handler.
struct AppMessage {
  uint64_t id = 0;  // answer with Complete(id, ...)
  std::string channel;
  std::vector<uint8_t> bytes;
};

// A reply owed to the host for a message it sent to the application.
struct HostReply {
  FlutterDesktopBinaryReply reply = nullptr;
  void* user_data = nullptr;
};

class AppChannel {
 public:
  // Sends a notification: `post(window, notify_message, event)`, from any
  // thread that changes the mailbox. A null `window` gets none.
  using Poster = void (*)(void* window, unsigned notify_message,
                          MailboxEvent event);
  AppChannel(Poster post, void* window, unsigned notify_message);
#if defined(_WIN32)
  // Posts `notify_message` with a MailboxEvent in wparam to `window`.
  AppChannel(HWND window, UINT notify_message);
#endif

  AppChannel(const AppChannel&) = delete;
  AppChannel& operator=(const AppChannel&) = delete;

  // Application thread. Queues the message and waits for its reply, which is
  // written to `reply`; kQuilletSendStopped (and an empty reply) once the
  // channel is stopped.
  QuilletSendResult Send(const std::string& channel, const uint8_t* message,
                         size_t message_size, std::vector<uint8_t>* reply);
  // Application thread. Replaces the text to draw; the main thread takes it.
  void RequestText(std::string text_utf8);
  void RequestClose();
  // Application thread. True as soon as the channel is stopped, false after
  // `timeout_ms` milliseconds without.
  bool WaitForStop(uint32_t timeout_ms);

  // Main thread: the next queued message, if any.
  std::optional<AppMessage> TakeMessage();
  // Main thread: the text drawn since the last call, if any.
  std::optional<std::string> TakeText();
  // Main thread: whether a close was requested since the last call.
  bool TakeCloseRequest();
  // Any thread: queues the empty reply to a message the host sent. False
  // when stopped (the reply will not come).
  bool QueueHostReply(HostReply reply);
  // Main thread: the host replies that are due.
  std::vector<HostReply> TakeHostReplies();

  // Any thread: answers message `id`. False when it is not waiting (already
  // answered, unknown, or the channel stopped).
  bool Complete(uint64_t id, const uint8_t* data, size_t size);

  // Any thread, once: see the top of this file. Returns the host replies
  // that were still due, for the caller to run on the main thread.
  std::vector<HostReply> Stop();
  bool stopped() const;

 private:
  // One sender waiting in Send; lives on the sender's stack.
  struct Waiter {
    bool done = false;
    std::vector<uint8_t> reply;
  };

  // Requires lock_.
  void Notify(MailboxEvent event);

  const Poster post_;
  mutable SlimLock lock_;
  SlimCondition changed_;
  // Guarded by lock_:
  void* window_;  // null once stopped
  const unsigned notify_message_;
  bool stopped_ = false;
  uint64_t next_id_ = 1;
  std::deque<AppMessage> queue_;
  std::map<uint64_t, Waiter*> waiters_;  // sent and not yet answered
  int posts_in_flight_ = 0;              // Send's posts made with the lock free
  std::optional<std::string> text_;
  bool close_requested_ = false;
  std::vector<HostReply> host_replies_;
};

}  // namespace embedder
}  // namespace quillet

#endif  // QUILLET_EMBEDDING_DLL_APP_CHANNEL_H_
