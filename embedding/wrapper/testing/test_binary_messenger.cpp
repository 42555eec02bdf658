/*
 * Stands in for a messenger in tests: it records what is sent and lets a test play the other side
 * by delivering messages to the installed handlers. Handlers run synchronously inside Deliver,
 * looked up by channel name.
 */
#include "embedding/wrapper/testing/test_binary_messenger.h"

#include <memory>
#include <utility>

namespace quillet {
namespace testing {

void TestBinaryMessenger::Send(const std::string& channel,
                               const uint8_t* message, size_t message_size,
                               flutter::BinaryReply /*reply*/) const {
  // The bytes are copied, so the caller's buffer may go afterwards. The reply callback is dropped
  // and never runs.
  sent_.push_back(
      {channel, std::vector<uint8_t>(message, message + message_size)});
}

void TestBinaryMessenger::SetMessageHandler(
    const std::string& channel, flutter::BinaryMessageHandler handler) {
  // An empty handler removes the channel's entry and is not recorded as an installation, while
  // replacing a handler records the channel again.
  if (!handler) {
    handlers_.erase(channel);
    return;
  }
  handlers_[channel] = std::move(handler);
  installations_.push_back(channel);
}

bool TestBinaryMessenger::HasHandler(const std::string& channel) const {
  return handlers_.count(channel) != 0;
}

std::vector<std::vector<uint8_t>> TestBinaryMessenger::Deliver(
    const std::string& channel, const std::vector<uint8_t>& message) {
  // Shared with the callback, since a handler may keep it and reply after this method returned.
  // Such a late reply is not in the returned copy.
  auto replies = std::make_shared<std::vector<std::vector<uint8_t>>>();
  bool handled = Deliver(channel, message,
                         [replies](const uint8_t* reply, size_t reply_size) {
                           replies->emplace_back(reply, reply + reply_size);
                         });
  // No handler gives one empty reply; a handler that hasn't replied gives none.
  if (!handled) replies->emplace_back();
  return *replies;
}

bool TestBinaryMessenger::Deliver(const std::string& channel,
                                  const std::vector<uint8_t>& message,
                                  flutter::BinaryReply reply) {
  auto it = handlers_.find(channel);
  if (it == handlers_.end()) return false;
  // A copy, so that a handler that replaces itself keeps running safely.
  flutter::BinaryMessageHandler handler = it->second;
  handler(message.empty() ? nullptr : message.data(), message.size(),
          std::move(reply));
  return true;
}

}  // namespace testing
}  // namespace quillet
