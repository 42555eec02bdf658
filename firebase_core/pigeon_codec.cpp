#include "firebase_core/pigeon_codec.h"

#include <exception>
#include <iostream>
#include <utility>

#include "firebase_core/core_firebase_options.h"
#include "firebase_core/core_initialize_response.h"

namespace firebase_core_windows {
namespace {

// Builds record R from the value that followed its type byte.
template <typename R>
flutter::EncodableValue RecordFromValue(uint8_t type,
                                        const flutter::EncodableValue& value) {
  try {
    return flutter::CustomEncodableValue(
        R::FromEncodableList(flutter::Get<flutter::EncodableList>(value)));
  } catch (const std::exception& e) {
    std::cerr << "Invalid record of type " << static_cast<int>(type)
              << " in PigeonInternalCodecSerializer::ReadValueOfType: "
              << e.what() << std::endl;
    return flutter::CustomEncodableValue(InvalidRecord{type, e.what()});
  }
}

}  // namespace

const PigeonInternalCodecSerializer&
PigeonInternalCodecSerializer::GetInstance() {
  static const PigeonInternalCodecSerializer instance;
  return instance;
}

void PigeonInternalCodecSerializer::WriteValue(
    const flutter::EncodableValue& value,
    flutter::ByteStreamWriter* stream) const {
  if (const auto* custom = std::get_if<flutter::CustomEncodableValue>(&value)) {
    if (const auto* options = custom->TryGet<CoreFirebaseOptions>()) {
      stream->WriteByte(kCoreFirebaseOptionsType);
      WriteValue(flutter::EncodableValue(options->ToEncodableList()), stream);
      return;
    }
    if (const auto* response = custom->TryGet<CoreInitializeResponse>()) {
      stream->WriteByte(kCoreInitializeResponseType);
      WriteValue(flutter::EncodableValue(response->ToEncodableList()), stream);
      return;
    }
  }
  flutter::StandardCodecSerializer::WriteValue(value, stream);
}

flutter::EncodableValue PigeonInternalCodecSerializer::ReadValueOfType(
    uint8_t type, flutter::ByteStreamReader* stream) const {
  switch (type) {
    case kCoreFirebaseOptionsType:
      return RecordFromValue<CoreFirebaseOptions>(type, ReadValue(stream));
    case kCoreInitializeResponseType:
      return RecordFromValue<CoreInitializeResponse>(type, ReadValue(stream));
    default:
      return flutter::StandardCodecSerializer::ReadValueOfType(type, stream);
  }
}

const flutter::StandardMessageCodec& GetCodec() {
  return flutter::StandardMessageCodec::GetInstance(
      &PigeonInternalCodecSerializer::GetInstance());
}

}  // namespace firebase_core_windows
