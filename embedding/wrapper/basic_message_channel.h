// A typed message channel: a channel name on a BinaryMessenger with a codec
// that turns each message into one value of type T and each reply back into
// bytes.
//
// The handler receives the decoded value and a reply function. The reply
// function is a copyable function object that may be kept and called later,
// from any thread; it sends at most one reply per message, and refuses any
// further call with the line "Error: Response can be set only once. Ignoring
// duplicate response." on the standard error stream.
//
// The channel object only names the channel: the handler installed through
// it stays with the messenger after the channel object is gone. The
// messenger and the codec must outlive every installed handler.
#ifndef QUILLET_EMBEDDING_WRAPPER_BASIC_MESSAGE_CHANNEL_H_
#define QUILLET_EMBEDDING_WRAPPER_BASIC_MESSAGE_CHANNEL_H_

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "embedding/wrapper/binary_messenger.h"
#include "embedding/wrapper/encodable_value.h"
#include "embedding/wrapper/message_codec.h"

namespace flutter {

template <typename T>
using MessageReply = std::function<void(const T& reply)>;

template <typename T>
using MessageHandler =
    std::function<void(const T& message, const MessageReply<T>& reply)>;

namespace internal {
// The standard error lines of typed channels.
void ReportDuplicateReply();
void ReportUndecodableMessage(const std::string& channel);
}  // namespace internal

template <typename T = EncodableValue>
class BasicMessageChannel {
 public:
  // `messenger` and `codec` are not owned.
  BasicMessageChannel(BinaryMessenger* messenger, const std::string& name,
                      const MessageCodec<T>* codec)
      : messenger_(messenger), name_(name), codec_(codec) {}

  BasicMessageChannel(const BasicMessageChannel&) = delete;
  BasicMessageChannel& operator=(const BasicMessageChannel&) = delete;

  const std::string& name() const { return name_; }

  // Sends `message`; `reply`, when given, receives the reply's bytes.
  void Send(const T& message, BinaryReply reply = nullptr) const {
    std::unique_ptr<std::vector<uint8_t>> bytes =
        codec_->EncodeMessage(message);
    messenger_->Send(name_, bytes->data(), bytes->size(), std::move(reply));
  }

  // Installs `handler` for this channel name, replacing the one installed
  // before; a null handler removes it. Each message is decoded (zero bytes
  // decode as the codec's empty value) before the handler runs. A message
  // the codec cannot decode is answered with no reply, and the handler does
  // not see it.
  void SetMessageHandler(const MessageHandler<T>& handler) const {
    if (!handler) {
      messenger_->SetMessageHandler(name_, nullptr);
      return;
    }
    const MessageCodec<T>* codec = codec_;
    std::string name = name_;
    messenger_->SetMessageHandler(
        name_, [handler, codec, name](const uint8_t* message,
                                      size_t message_size, BinaryReply reply) {
          std::unique_ptr<T> value =
              codec->DecodeMessage(message, message_size);
          if (!value) {
            internal::ReportUndecodableMessage(name);
            if (reply) reply(nullptr, 0);
            return;
          }
          auto replied = std::make_shared<std::atomic<bool>>(false);
          MessageReply<T> reply_once = [codec, reply = std::move(reply),
                                        replied](const T& answer) {
            // Encoded before the answer counts as given: when encoding
            // throws (memory runs out), the handler can still answer with
            // an error instead of leaving the sender waiting for good.
            std::unique_ptr<std::vector<uint8_t>> bytes;
            if (reply) bytes = codec->EncodeMessage(answer);
            if (replied->exchange(true)) {
              internal::ReportDuplicateReply();
              return;
            }
            if (!reply) return;
            reply(bytes->data(), bytes->size());
          };
          handler(*value, reply_once);
        });
  }

 private:
  BinaryMessenger* messenger_;
  std::string name_;
  const MessageCodec<T>* codec_;
};

}  // namespace flutter

#endif  // QUILLET_EMBEDDING_WRAPPER_BASIC_MESSAGE_CHANNEL_H_
