// A flutter::BinaryMessenger for tests: it keeps the handlers that code under
// test installs, lets a test deliver message bytes to a channel as the
// embedding would, and collects the reply bytes. Messages sent through Send are
// only recorded. Single-threaded, like the embedding's message delivery.
#ifndef QUILLET_EMBEDDING_WRAPPER_TESTING_TEST_BINARY_MESSENGER_H_
#define QUILLET_EMBEDDING_WRAPPER_TESTING_TEST_BINARY_MESSENGER_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "embedding/wrapper/binary_messenger.h"

namespace quillet {
namespace testing {

class TestBinaryMessenger : public flutter::BinaryMessenger {
 public:
  struct SentMessage {
    std::string channel;
    std::vector<uint8_t> message;
  };

  TestBinaryMessenger() = default;
  TestBinaryMessenger(const TestBinaryMessenger&) = delete;
  TestBinaryMessenger& operator=(const TestBinaryMessenger&) = delete;

  void Send(const std::string& channel, const uint8_t* message,
            size_t message_size,
            flutter::BinaryReply reply = nullptr) const override;
  void SetMessageHandler(const std::string& channel,
                         flutter::BinaryMessageHandler handler) override;

  bool HasHandler(const std::string& channel) const;
  // Channel names in the order handlers were installed for them (one entry
  // per installation, removals not listed).
  const std::vector<std::string>& installations() const {
    return installations_;
  }
  const std::vector<SentMessage>& sent() const { return sent_; }

  // Calls the channel's handler with `message` and returns the replies it
  // sent before returning, in order (an empty entry for "no reply"). With no
  // handler installed, returns one empty reply, as the embedding answers.
  std::vector<std::vector<uint8_t>> Deliver(
      const std::string& channel, const std::vector<uint8_t>& message);

  // Calls the channel's handler with `message` and `reply`, for handlers
  // that keep the reply function. False when no handler is installed.
  bool Deliver(const std::string& channel, const std::vector<uint8_t>& message,
               flutter::BinaryReply reply);

 private:
  std::map<std::string, flutter::BinaryMessageHandler> handlers_;
  std::vector<std::string> installations_;
  mutable std::vector<SentMessage> sent_;
};

}  // namespace testing
}  // namespace quillet

#endif  // QUILLET_EMBEDDING_WRAPPER_TESTING_TEST_BINARY_MESSENGER_H_
