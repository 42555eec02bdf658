/*
 * Passes requests between threads by storing them under one mutex and posting a window message as
 * the wake-up. Send files a Waiter under a new id and sleeps; whoever gets the message from
 * TakeMessage passes that id to Complete, which fills the Waiter and wakes the sender. Text, close
 * requests and host replies need no answer: they are stored, then emptied by the matching Take
 * call. Stop sets a flag that refuses new work and releases the sleepers.
 */
#include "embedding/dll/app_channel.h"

#include <chrono>
#include <utility>

namespace quillet {
namespace embedder {

AppChannel::AppChannel(HWND window, UINT notify_message)
    : window_(window), notify_message_(notify_message) {}

void AppChannel::Notify(MailboxEvent event) {
  if (window_ != nullptr) {
    // A failed post (a full queue) only delays the event to the next one.
    PostMessageW(window_, notify_message_, static_cast<WPARAM>(event), 0);
  }
}

QuilletSendResult AppChannel::Send(const std::string& channel,
                                   const uint8_t* message, size_t message_size,
                                   std::vector<uint8_t>* reply) {
  reply->clear();
  std::unique_lock<std::mutex> lock(mutex_);
  if (stopped_) return kQuilletSendStopped;
  Waiter waiter;
  const uint64_t id = next_id_++;
  AppMessage queued;
  queued.id = id;
  queued.channel = channel;
  if (message_size > 0) queued.bytes.assign(message, message + message_size);
  queue_.push_back(std::move(queued));
  // The map holds a pointer to this stack object, so the entry must be erased after the wait,
  // before Send returns on either path.
  waiters_[id] = &waiter;
  Notify(MailboxEvent::kMessage);
  // Waiting releases the mutex, which lets TakeMessage and Complete in. Sleepers share `changed_`,
  // so each rechecks its own condition on waking.
  changed_.wait(lock, [&] { return waiter.done || stopped_; });
  waiters_.erase(id);
  // A reply completed just before Stop still counts, because `done` is tested here and not
  // `stopped_`.
  if (!waiter.done) return kQuilletSendStopped;
  *reply = std::move(waiter.reply);
  return kQuilletSendReplied;
}

void AppChannel::RequestText(std::string text_utf8) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (stopped_) return;
  // Only the newest text matters; one notification per pending text.
  const bool pending = text_.has_value();
  text_ = std::move(text_utf8);
  if (!pending) Notify(MailboxEvent::kText);
}

void AppChannel::RequestClose() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (stopped_ || close_requested_) return;
  close_requested_ = true;
  Notify(MailboxEvent::kClose);
}

bool AppChannel::WaitForStop(uint32_t timeout_ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                           [&] { return stopped_; });
}

std::optional<AppMessage> AppChannel::TakeMessage() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (queue_.empty()) return std::nullopt;
  AppMessage message = std::move(queue_.front());
  queue_.pop_front();
  return message;
}

std::optional<std::string> AppChannel::TakeText() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::optional<std::string> text = std::move(text_);
  // Moving from an optional leaves it engaged, so without the reset RequestText would see a
  // pending text and post no notification.
  text_.reset();
  return text;
}

bool AppChannel::TakeCloseRequest() {
  std::lock_guard<std::mutex> lock(mutex_);
  const bool requested = close_requested_;
  close_requested_ = false;
  return requested;
}

bool AppChannel::QueueHostReply(HostReply reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (stopped_) return false;
  host_replies_.push_back(reply);
  Notify(MailboxEvent::kHostReply);
  return true;
}

std::vector<HostReply> AppChannel::TakeHostReplies() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::exchange(host_replies_, {});
}

bool AppChannel::Complete(uint64_t id, const uint8_t* data, size_t size) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (stopped_) return false;
  auto it = waiters_.find(id);
  // A second answer can arrive before the sender has woken and erased its entry; `done` keeps it
  // from replacing the first reply.
  if (it == waiters_.end() || it->second->done) return false;
  if (size > 0) it->second->reply.assign(data, data + size);
  it->second->done = true;
  changed_.notify_all();
  return true;
}

std::vector<HostReply> AppChannel::Stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  stopped_ = true;
  window_ = nullptr;
  queue_.clear();
  text_.reset();
  close_requested_ = false;
  // The waiters stay in the map, since each sender erases its own entry on waking.
  changed_.notify_all();
  return std::exchange(host_replies_, {});
}

bool AppChannel::stopped() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return stopped_;
}

}  // namespace embedder
}  // namespace quillet
