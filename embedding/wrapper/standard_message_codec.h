// The standard message codec: one EncodableValue per message, written and
// read by a StandardCodecSerializer (the plain one or a codec extension).
//
// There is one codec per serializer, created on first request and kept for
// the whole process, so every request with the same serializer returns the
// same codec. Any thread may ask for one and use it.
#ifndef QUILLET_EMBEDDING_WRAPPER_STANDARD_MESSAGE_CODEC_H_
#define QUILLET_EMBEDDING_WRAPPER_STANDARD_MESSAGE_CODEC_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "embedding/wrapper/encodable_value.h"
#include "embedding/wrapper/message_codec.h"
#include "embedding/wrapper/standard_codec_serializer.h"

namespace flutter {

class StandardMessageCodec : public MessageCodec<EncodableValue> {
 public:
  // The codec bound to `serializer` (not owned; it must live as long as the
  // process uses the codec), or to the plain serializer when null.
  static const StandardMessageCodec& GetInstance(
      const StandardCodecSerializer* serializer = nullptr);

  ~StandardMessageCodec() override;

 protected:
  // A message of zero bytes is null; bytes after the one value are ignored.
  // Bad input decodes as far as it goes (see StandardCodecSerializer), so
  // the result is never null.
  std::unique_ptr<EncodableValue> DecodeMessageInternal(
      const uint8_t* binary_message, size_t message_size) const override;
  std::unique_ptr<std::vector<uint8_t>> EncodeMessageInternal(
      const EncodableValue& message) const override;

 private:
  explicit StandardMessageCodec(const StandardCodecSerializer* serializer)
      : serializer_(serializer) {}

  const StandardCodecSerializer* serializer_;
  // The size of the last message this codec encoded, which the next one
  // reserves. Any thread may encode; a stale hint costs a regrowth, no more.
  mutable std::atomic<size_t> size_hint_{64};
};

}  // namespace flutter

#endif  // QUILLET_EMBEDDING_WRAPPER_STANDARD_MESSAGE_CODEC_H_
