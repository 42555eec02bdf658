#include "embedding/dll/app_channel.h"

#include <mutex>
#include <utility>

namespace quillet {
namespace embedder {
namespace {

using Guard = std::lock_guard<SlimLock>;

#if defined(_WIN32)
void PostToWindow(void* window, unsigned notify_message, MailboxEvent event) {
  // A failed post (a full queue) only delays the event to the next one.
  PostMessageW(static_cast<HWND>(window), notify_message,
               static_cast<WPARAM>(event), 0);
}
#endif

}  // namespace

AppChannel::AppChannel(Poster post, void* window, unsigned notify_message)
    : post_(post), window_(window), notify_message_(notify_message) {}

#if defined(_WIN32)
AppChannel::AppChannel(HWND window, UINT notify_message)
    : AppChannel(&PostToWindow, window, notify_message) {}
#endif

void AppChannel::Notify(MailboxEvent event) {
  if (window_ != nullptr) post_(window_, notify_message_, event);
}

QuilletSendResult AppChannel::Send(const std::string& channel,
                                   const uint8_t* message, size_t message_size,
                                   std::vector<uint8_t>* reply) {
  reply->clear();
  AppMessage queued;
  queued.channel = channel;
  if (message_size > 0) queued.bytes.assign(message, message + message_size);
  Waiter waiter;
  std::unique_lock<SlimLock> lock(lock_);
  if (stopped_) return kQuilletSendStopped;
  const uint64_t id = next_id_++;
  queued.id = id;
  queue_.push_back(std::move(queued));
  waiters_[id] = &waiter;
  // Posted with the lock free, so that the main thread, woken by the post,
  // takes the message without waiting for this thread to let go. Stop waits
  // for such a post to end, so nothing is posted once it returns.
  void* const window = window_;
  if (window != nullptr) {
    ++posts_in_flight_;
    lock.unlock();
    post_(window, notify_message_, MailboxEvent::kMessage);
    lock.lock();
    if (--posts_in_flight_ == 0 && stopped_) changed_.WakeAll();
  }
  changed_.Wait(lock_, [&] { return waiter.done || stopped_; });
  waiters_.erase(id);
  if (!waiter.done) return kQuilletSendStopped;
  *reply = std::move(waiter.reply);
  return kQuilletSendReplied;
}

void AppChannel::RequestText(std::string text_utf8) {
  Guard lock(lock_);
  if (stopped_) return;
  // Only the newest text matters; one notification per pending text.
  const bool pending = text_.has_value();
  text_ = std::move(text_utf8);
  if (!pending) Notify(MailboxEvent::kText);
}

void AppChannel::RequestClose() {
  Guard lock(lock_);
  if (stopped_ || close_requested_) return;
  close_requested_ = true;
  Notify(MailboxEvent::kClose);
}

bool AppChannel::WaitForStop(uint32_t timeout_ms) {
  Guard lock(lock_);
  return changed_.WaitFor(lock_, timeout_ms, [&] { return stopped_; });
}

std::optional<AppMessage> AppChannel::TakeMessage() {
  Guard lock(lock_);
  if (queue_.empty()) return std::nullopt;
  AppMessage message = std::move(queue_.front());
  queue_.pop_front();
  return message;
}

std::optional<std::string> AppChannel::TakeText() {
  Guard lock(lock_);
  std::optional<std::string> text = std::move(text_);
  text_.reset();
  return text;
}

bool AppChannel::TakeCloseRequest() {
  Guard lock(lock_);
  const bool requested = close_requested_;
  close_requested_ = false;
  return requested;
}

bool AppChannel::QueueHostReply(HostReply reply) {
  Guard lock(lock_);
  if (stopped_) return false;
  host_replies_.push_back(reply);
  Notify(MailboxEvent::kHostReply);
  return true;
}

std::vector<HostReply> AppChannel::TakeHostReplies() {
  Guard lock(lock_);
  return std::exchange(host_replies_, {});
}

bool AppChannel::Complete(uint64_t id, const uint8_t* data, size_t size) {
  {
    Guard lock(lock_);
    if (stopped_) return false;
    auto it = waiters_.find(id);
    if (it == waiters_.end() || it->second->done) return false;
    if (size > 0) it->second->reply.assign(data, data + size);
    it->second->done = true;
  }
  // Woken once the lock is free, so that the sender does not wake only to
  // wait for it. The condition belongs to this object, which the caller
  // keeps alive, not to the sender.
  changed_.WakeAll();
  return true;
}

std::vector<HostReply> AppChannel::Stop() {
  std::vector<HostReply> due;
  {
    Guard lock(lock_);
    stopped_ = true;
    window_ = nullptr;
    queue_.clear();
    text_.reset();
    close_requested_ = false;
    due = std::exchange(host_replies_, {});
    changed_.Wait(lock_, [&] { return posts_in_flight_ == 0; });
  }
  changed_.WakeAll();
  return due;
}

bool AppChannel::stopped() const {
  Guard lock(lock_);
  return stopped_;
}

}  // namespace embedder
}  // namespace quillet
