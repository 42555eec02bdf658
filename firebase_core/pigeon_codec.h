// The codec of the firebase_core channels: the standard message codec with
// two records of this plugin, CoreFirebaseOptions as custom type 129 and
// CoreInitializeResponse as custom type 130, each written as its type byte
// followed by its field list as an ordinary list value.
//
// A record list of the wrong shape (not a list, too short, an element of
// another kind, or a response whose element 1 is not an options record)
// does not decode as the record: it decodes as a custom value holding an
// InvalidRecord, with one line on the standard error stream. A channel
// handler that expects the record then answers its usual error for another
// record ("Bad any_cast"), so the sender gets an error reply, never a
// half-filled record.
//
// The serializer has no state; its one instance is created on first use
// (safe against concurrent first calls), serves any thread, and is destroyed
// at process exit.
#ifndef QUILLET_FIREBASE_CORE_PIGEON_CODEC_H_
#define QUILLET_FIREBASE_CORE_PIGEON_CODEC_H_

#include <cstdint>
#include <string>

#include "embedding/wrapper/byte_streams.h"
#include "embedding/wrapper/encodable_value.h"
#include "embedding/wrapper/standard_codec_serializer.h"
#include "embedding/wrapper/standard_message_codec.h"

namespace firebase_core_windows {

class CoreFirebaseOptions;
class CoreInitializeResponse;

// What a record of the wrong shape decodes to.
struct InvalidRecord {
  uint8_t type;        // 129 or 130
  std::string reason;  // the text of the check that failed
};

class PigeonInternalCodecSerializer : public flutter::StandardCodecSerializer {
 public:
  static constexpr uint8_t kCoreFirebaseOptionsType = 129;
  static constexpr uint8_t kCoreInitializeResponseType = 130;

  PigeonInternalCodecSerializer() = default;

  // The process-wide instance.
  static const PigeonInternalCodecSerializer& GetInstance();

  // Custom values holding one of the two records are written as records;
  // everything else, other custom values included, as the standard codec
  // writes it.
  void WriteValue(const flutter::EncodableValue& value,
                  flutter::ByteStreamWriter* stream) const override;

 protected:
  flutter::EncodableValue ReadValueOfType(
      uint8_t type, flutter::ByteStreamReader* stream) const override;

 private:
  void WriteOptions(const CoreFirebaseOptions& options,
                    flutter::ByteStreamWriter* stream) const;
  void WriteResponse(const CoreInitializeResponse& response,
                     flutter::ByteStreamWriter* stream) const;
};

// The standard message codec bound to the process-wide serializer; every
// call returns the same codec. All six channels use it.
const flutter::StandardMessageCodec& GetCodec();

}  // namespace firebase_core_windows

#endif  // QUILLET_FIREBASE_CORE_PIGEON_CODEC_H_
