#include "tests/testing/channel_values.h"

#include <memory>

#include "firebase_core/core_initialize_response.h"
#include "firebase_core/pigeon_codec.h"

namespace quillet {
namespace testing {

using firebase_core_windows::CoreFirebaseOptions;
using firebase_core_windows::CoreInitializeResponse;
using flutter::CustomEncodableValue;
using flutter::EncodableList;
using flutter::EncodableMap;
using flutter::EncodableValue;

std::vector<uint8_t> Encode(const EncodableValue& value) {
  return *firebase_core_windows::GetCodec().EncodeMessage(value);
}

EncodableValue DecodePlain(const std::vector<uint8_t>& bytes) {
  std::unique_ptr<EncodableValue> value =
      firebase_core_windows::GetCodec().DecodeMessage(bytes);
  return value ? Plain(*value) : EncodableValue("(undecodable)");
}

EncodableValue Plain(const EncodableValue& value) {
  if (const auto* list = std::get_if<EncodableList>(&value)) {
    EncodableList plain;
    for (const EncodableValue& element : *list) plain.push_back(Plain(element));
    return EncodableValue(plain);
  }
  if (const auto* map = std::get_if<EncodableMap>(&value)) {
    EncodableMap plain;
    for (const auto& [key, element] : *map) plain[Plain(key)] = Plain(element);
    return EncodableValue(plain);
  }
  if (const auto* custom = std::get_if<CustomEncodableValue>(&value)) {
    if (const auto* options = custom->TryGet<CoreFirebaseOptions>()) {
      return EncodableValue(
          EncodableList{EncodableValue("CoreFirebaseOptions"),
                        Plain(EncodableValue(options->ToEncodableList()))});
    }
    if (const auto* response = custom->TryGet<CoreInitializeResponse>()) {
      return EncodableValue(
          EncodableList{EncodableValue("CoreInitializeResponse"),
                        Plain(EncodableValue(response->ToEncodableList()))});
    }
    return EncodableValue("(another custom value)");
  }
  return value;
}

EncodableValue Success(const EncodableValue& value) {
  return EncodableValue(EncodableList{value});
}

EncodableValue HandlerError(const std::string& text) {
  return EncodableValue(EncodableList{
      EncodableValue(text), EncodableValue("Error"), EncodableValue()});
}

EncodableValue OptionsValue(const CoreFirebaseOptions& options) {
  return EncodableValue(CustomEncodableValue(options));
}

EncodableValue ResponseValue(const std::string& name,
                             const CoreFirebaseOptions& options) {
  return EncodableValue(
      CustomEncodableValue(CoreInitializeResponse(name, options, {})));
}

std::vector<uint8_t> TextBytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

size_t CountOccurrences(const std::string& text, const std::string& needle) {
  size_t count = 0;
  for (size_t at = text.find(needle); at != std::string::npos;
       at = text.find(needle, at + needle.size())) {
    ++count;
  }
  return count;
}

}  // namespace testing
}  // namespace quillet
