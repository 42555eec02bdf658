#include "embedding/wrapper/standard_message_codec.h"

#include <map>
#include <mutex>

#include "embedding/wrapper/byte_buffer_streams.h"

namespace flutter {
namespace {

// Writes nothing and counts what would be written, alignment padding
// included, so that the real writer can reserve the message's size at once.
class ByteCountingWriter : public ByteStreamWriter {
 public:
  void WriteByte(uint8_t) override { ++size_; }
  void WriteBytes(const uint8_t*, size_t length) override { size_ += length; }
  void WriteAlignment(uint8_t alignment) override {
    const size_t remainder = size_ % alignment;
    if (remainder != 0) size_ += alignment - remainder;
  }
  size_t size() const { return size_; }

 private:
  size_t size_ = 0;
};

}  // namespace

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
  std::unique_ptr<StandardMessageCodec>& codec = (*codecs)[serializer];
  if (!codec) codec.reset(new StandardMessageCodec(serializer));
  return *codec;
}

StandardMessageCodec::~StandardMessageCodec() = default;

std::unique_ptr<EncodableValue> StandardMessageCodec::DecodeMessageInternal(
    const uint8_t* binary_message, size_t message_size) const {
  if (message_size == 0) return std::make_unique<EncodableValue>();
  ByteBufferStreamReader reader(binary_message, message_size);
  return std::make_unique<EncodableValue>(serializer_->ReadValue(&reader));
}

std::unique_ptr<std::vector<uint8_t>>
StandardMessageCodec::EncodeMessageInternal(
    const EncodableValue& message) const {
  // One pass to count, one to write: a counted pass costs less than the
  // buffer growing a dozen times for a message of a few kilobytes.
  ByteCountingWriter counter;
  static_cast<ByteStreamWriter&>(counter).counting_only_ = true;
  serializer_->WriteValue(message, &counter);
  auto bytes = std::make_unique<std::vector<uint8_t>>();
  bytes->reserve(counter.size());
  ByteBufferStreamWriter writer(bytes.get());
  serializer_->WriteValue(message, &writer);
  return bytes;
}

}  // namespace flutter
