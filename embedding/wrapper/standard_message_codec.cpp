#include "embedding/wrapper/standard_message_codec.h"

#include <map>
#include <mutex>

#include "embedding/wrapper/byte_buffer_streams.h"

namespace flutter {

const StandardMessageCodec& StandardMessageCodec::GetInstance(
    const StandardCodecSerializer* serializer) {
  if (serializer == nullptr) {
    serializer = &StandardCodecSerializer::GetInstance();
  }
  // Never destroyed: channels may encode replies until the process ends.
  static std::mutex* mutex = new std::mutex;
  static auto* codecs = new std::map<const StandardCodecSerializer*,
                                     std::unique_ptr<StandardMessageCodec>>();
  std::lock_guard<std::mutex> lock(*mutex);
  // A serializer seen for the first time gets an empty pointer here, filled on the next line. The
  // returned codec outlives the lock: nothing erases entries, and later insertions don't move it.
  std::unique_ptr<StandardMessageCodec>& codec = (*codecs)[serializer];
  if (!codec) codec.reset(new StandardMessageCodec(serializer));
  return *codec;
}

StandardMessageCodec::~StandardMessageCodec() = default;

std::unique_ptr<EncodableValue> StandardMessageCodec::DecodeMessageInternal(
    const uint8_t* binary_message, size_t message_size) const {
  // ReadValue would otherwise look for a type byte past the end.
  if (message_size == 0) return std::make_unique<EncodableValue>();
  ByteBufferStreamReader reader(binary_message, message_size);
  return std::make_unique<EncodableValue>(serializer_->ReadValue(&reader));
}

std::unique_ptr<std::vector<uint8_t>>
StandardMessageCodec::EncodeMessageInternal(
    const EncodableValue& message) const {
  // Room for as much as the last message of this codec took: a channel's
  // messages and replies are mostly alike, so the buffer is reserved once
  // instead of growing value by value (a pass that counted first would
  // cost more than the growth it saves).
  auto bytes = std::make_unique<std::vector<uint8_t>>();
  bytes->reserve(size_hint_.load(std::memory_order_relaxed));
  ByteBufferStreamWriter writer(bytes.get());
  serializer_->WriteValue(message, &writer);
  size_hint_.store(bytes->size(), std::memory_order_relaxed);
  return bytes;
}

}  // namespace flutter
