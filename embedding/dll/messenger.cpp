#include "embedding/dll/messenger.h"

#include <mutex>
#include <utility>

namespace quillet {
namespace embedder {

Messenger::Messenger(std::shared_ptr<AppChannel> channel)
    : channel_(std::move(channel)) {}

void Messenger::AddRef() { references_.fetch_add(1); }

void Messenger::Release() {
  if (references_.fetch_sub(1) == 1) delete this;
}

void Messenger::Lock() { user_lock_.lock(); }

void Messenger::Unlock() { user_lock_.unlock(); }

bool Messenger::IsAvailable() const {
  std::lock_guard<SlimLock> lock(state_lock_);
  return channel_ != nullptr && !channel_->stopped();
}

void Messenger::SetCallback(const std::string& channel,
                            FlutterDesktopMessageCallback callback,
                            void* user_data) {
  std::lock_guard<SlimLock> lock(state_lock_);
  if (channel_ == nullptr) return;
  if (callback == nullptr) {
    handlers_.erase(channel);
  } else {
    handlers_[channel] = Handler{callback, user_data};
  }
}

std::optional<Messenger::Handler> Messenger::FindHandler(
    const std::string& channel) const {
  std::lock_guard<SlimLock> lock(state_lock_);
  auto it = handlers_.find(channel);
  if (it == handlers_.end()) return std::nullopt;
  return it->second;
}

bool Messenger::SendToApp(FlutterDesktopBinaryReply reply, void* user_data) {
  std::lock_guard<SlimLock> lock(state_lock_);
  if (channel_ == nullptr) return false;
  if (reply == nullptr) return !channel_->stopped();
  return channel_->QueueHostReply(HostReply{reply, user_data});
}

void Messenger::SendResponse(uint64_t id, const uint8_t* data, size_t size) {
  std::shared_ptr<AppChannel> channel;
  {
    std::lock_guard<SlimLock> lock(state_lock_);
    channel = channel_;
  }
  if (channel != nullptr) channel->Complete(id, data, size);
}

void Messenger::Detach() {
  std::lock_guard<SlimLock> user(user_lock_);
  std::lock_guard<SlimLock> lock(state_lock_);
  channel_.reset();
  handlers_.clear();
}

}  // namespace embedder
}  // namespace quillet
