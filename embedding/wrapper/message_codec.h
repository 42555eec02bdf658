// A message codec turns one value of type T into the bytes of one message
// and back. Codecs hold no per-message state; one instance may serve any
// number of channels and threads.
#ifndef QUILLET_EMBEDDING_WRAPPER_MESSAGE_CODEC_H_
#define QUILLET_EMBEDDING_WRAPPER_MESSAGE_CODEC_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace flutter {

template <typename T>
class MessageCodec {
 public:
  MessageCodec() = default;
  virtual ~MessageCodec() = default;

  MessageCodec(const MessageCodec&) = delete;
  MessageCodec& operator=(const MessageCodec&) = delete;

  // The value in `message_size` bytes at `binary_message` (which may be null
  // when the size is 0), or null when the bytes cannot be decoded.
  std::unique_ptr<T> DecodeMessage(const uint8_t* binary_message,
                                   size_t message_size) const {
    return DecodeMessageInternal(binary_message, message_size);
  }

  std::unique_ptr<T> DecodeMessage(const std::vector<uint8_t>& message) const {
    return DecodeMessageInternal(message.data(), message.size());
  }

  // The bytes of `message`; never null.
  std::unique_ptr<std::vector<uint8_t>> EncodeMessage(const T& message) const {
    return EncodeMessageInternal(message);
  }

 protected:
  virtual std::unique_ptr<T> DecodeMessageInternal(
      const uint8_t* binary_message, size_t message_size) const = 0;
  virtual std::unique_ptr<std::vector<uint8_t>> EncodeMessageInternal(
      const T& message) const = 0;
};

}  // namespace flutter

#endif  // QUILLET_EMBEDDING_WRAPPER_MESSAGE_CODEC_H_
