// The standard message codec's value serializer: writes an EncodableValue as
// the codec's bytes and reads one back. A codec extension derives from it,
// writes its records as custom type bytes (128 to 255) in WriteValue and reads
// them in ReadValueOfType, and hands every other value to the base.
//
// Decoding never fails and never throws for bad input. A message that is
// truncated or claims more than it holds decodes as far as its bytes go (see
// ByteStreamReader): a string or typed list whose size exceeds the bytes left
// decodes as empty, and a list or map stops taking elements once a read went
// past the end, so time and memory stay bounded by the message's length.
// Values nest at most kMaxNestingDepth deep. Where a message nests deeper,
// reading ends there, with a line on the standard error stream: a list or map
// at the deepest level decodes as empty (never holding a stand-in that would
// itself be too deep, so the decoded value encodes to a message that decodes
// to it again), and a value an extension reads below it as null.
//
// Serializers hold no state: one instance may serve any number of threads.
#ifndef QUILLET_EMBEDDING_WRAPPER_STANDARD_CODEC_SERIALIZER_H_
#define QUILLET_EMBEDDING_WRAPPER_STANDARD_CODEC_SERIALIZER_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "embedding/wrapper/byte_streams.h"
#include "embedding/wrapper/encodable_value.h"

namespace flutter {

class StandardCodecSerializer {
 public:
  // Values open at once while reading, the outermost one included. Real
  // messages nest a handful of levels; this keeps the reader's recursion far
  // from the end of a 1 MiB thread stack.
  static constexpr size_t kMaxNestingDepth = 128;

  virtual ~StandardCodecSerializer();

  StandardCodecSerializer(const StandardCodecSerializer&) = delete;
  StandardCodecSerializer& operator=(const StandardCodecSerializer&) = delete;

  // The serializer without extensions; lives for the whole process.
  static const StandardCodecSerializer& GetInstance();

  // Reads one value: its type byte, then ReadValueOfType.
  EncodableValue ReadValue(ByteStreamReader* stream) const;

  // Writes `value`. A custom value is written as null, with the line
  // "Unhandled custom type in StandardCodecSerializer::WriteValue. Custom
  // types require codec extensions." on the standard error stream.
  virtual void WriteValue(const EncodableValue& value,
                          ByteStreamWriter* stream) const;

 protected:
  StandardCodecSerializer() = default;

  // Reads the payload of a value whose type byte was `type`. An unknown type
  // byte yields null, with "Unknown type in
  // StandardCodecSerializer::ReadValueOfType: <byte>" on the standard error
  // stream (the payload's length is unknown, so reading goes on after it).
  virtual EncodableValue ReadValueOfType(uint8_t type,
                                         ByteStreamReader* stream) const;

  // Sizes in the shortest of the 1-, 3- and 5-byte forms; a reader accepts
  // any form. Sizes are at most 2^32 - 1.
  size_t ReadSize(ByteStreamReader* stream) const;
  void WriteSize(size_t size, ByteStreamWriter* stream) const;

  // Pieces of WriteValue for extensions that write records field by field
  // without building a list value first: a string value, and the type byte
  // and size of a list or map whose elements (key, value, ...) the caller
  // then writes with WriteValue.
  void WriteString(std::string_view text, ByteStreamWriter* stream) const;
  void WriteListHeader(size_t size, ByteStreamWriter* stream) const;
  void WriteMapHeader(size_t size, ByteStreamWriter* stream) const;

 private:
  // True when a value may open inside the ones open on `stream` without
  // going past kMaxNestingDepth; otherwise writes the "nested too deeply"
  // line (once) and ends reading.
  static bool MayNest(ByteStreamReader* stream);
};

}  // namespace flutter

#endif  // QUILLET_EMBEDDING_WRAPPER_STANDARD_CODEC_SERIALIZER_H_
