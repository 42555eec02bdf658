/*
 * Adds the two firebase_core records to what the standard serializer can write and read. Encoding
 * enters at WriteValue, which sends a record to its own writer and leaves other values to the base
 * class; a response passes its flag and its constants back through WriteValue. Decoding enters at
 * ReadValueOfType once the type byte is consumed, reads the field list as a plain value and hands
 * it to RecordFromValue. Field order and count in the writers must match what FromEncodableList
 * expects.
 */
#include "firebase_core/pigeon_codec.h"

#include <cstdio>
#include <exception>
#include <utility>

#include "firebase_core/core_firebase_options.h"
#include "firebase_core/core_initialize_response.h"

namespace firebase_core_windows {
namespace {

// Builds record R from the value that followed its type byte, taking the
// decoded list apart.
template <typename R>
flutter::EncodableValue RecordFromValue(uint8_t type,
                                        flutter::EncodableValue value) {
  // The value was read from the stream in full before this call, so a failure here leaves the
  // reader at the next value and the rest of the message still decodes.
  try {
    return flutter::CustomEncodableValue(R::FromEncodableList(
        std::move(flutter::Get<flutter::EncodableList>(value))));
  } catch (const std::exception& e) {
    std::fprintf(stderr,
                 "Invalid record of type %d in "
                 "PigeonInternalCodecSerializer::ReadValueOfType: %s\n",
                 static_cast<int>(type), e.what());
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
      WriteOptions(*options, stream);
      return;
    }
    if (const auto* response = custom->TryGet<CoreInitializeResponse>()) {
      WriteResponse(*response, stream);
      return;
    }
  }
  flutter::StandardCodecSerializer::WriteValue(value, stream);
}

// The bytes are those of the type byte followed by ToEncodableList() written
// as a list value; the fields are written in place to spare the copies.
void PigeonInternalCodecSerializer::WriteOptions(
    const CoreFirebaseOptions& options,
    flutter::ByteStreamWriter* stream) const {
  stream->WriteByte(kCoreFirebaseOptionsType);
  // The count must equal the values written below, 4 + 10 = 14 (0e); with another count the reader
  // would take later values for fields, or fields for later values.
  WriteListHeader(CoreFirebaseOptions::kFieldCount, stream);
  WriteString(options.api_key(), stream);
  WriteString(options.app_id(), stream);
  WriteString(options.messaging_sender_id(), stream);
  WriteString(options.project_id(), stream);
  // Elements 4 to 13 in wire order: database_url is element 5, tracking_id element 8.
  for (const std::string* field :
       {options.option_4(), options.database_url(), options.storage_bucket(),
        options.option_7(), options.tracking_id(), options.option_9(),
        options.option_10(), options.option_11(), options.option_12(),
        options.option_13()}) {
    // An absent option still takes its slot, as null, so the later ones keep their positions.
    if (field == nullptr) {
      WriteValue(flutter::EncodableValue(), stream);
    } else {
      WriteString(*field, stream);
    }
  }
}

void PigeonInternalCodecSerializer::WriteResponse(
    const CoreInitializeResponse& response,
    flutter::ByteStreamWriter* stream) const {
  stream->WriteByte(kCoreInitializeResponseType);
  WriteListHeader(CoreInitializeResponse::kFieldCount, stream);
  WriteString(response.name(), stream);
  // The nested options carry their own type byte, so element 1 reads back as a custom value.
  WriteOptions(response.options(), stream);
  const bool* enabled = response.data_collection_enabled();
  // Three outcomes on the wire: 00 for unset, 01 for true, 02 for false.
  WriteValue(
      enabled ? flutter::EncodableValue(*enabled) : flutter::EncodableValue(),
      stream);
  const flutter::EncodableMap& constants = response.plugin_constants();
  WriteMapHeader(constants.size(), stream);
  for (const auto& [key, value] : constants) {
    WriteValue(key, stream);
    WriteValue(value, stream);
  }
}

flutter::EncodableValue PigeonInternalCodecSerializer::ReadValueOfType(
    uint8_t type, flutter::ByteStreamReader* stream) const {
  switch (type) {
    case kCoreFirebaseOptionsType:
      // For a response, ReadValue comes back here for the nested options, so the inner record is
      // built, or found invalid, before the outer one.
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
