// Values of the firebase_core channels for the end-to-end tests: reply
// shapes, and a form of decoded replies that compares with == and prints
// readably (the two records become tagged lists). The channels' names come
// with firebase_core/testing/channels.h.
#ifndef QUILLET_TESTS_TESTING_CHANNEL_VALUES_H_
#define QUILLET_TESTS_TESTING_CHANNEL_VALUES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "embedding/wrapper/encodable_value.h"
#include "firebase_core/core_firebase_options.h"
#include "firebase_core/testing/channels.h"

namespace quillet {
namespace testing {

// The message bytes of `value` in the channels' codec.
std::vector<uint8_t> Encode(const flutter::EncodableValue& value);
// `bytes` decoded with the channels' codec, in the Plain form.
flutter::EncodableValue DecodePlain(const std::vector<uint8_t>& bytes);

// `value` with every options record and initialize response replaced,
// recursively, by a list of the record's name and its field list.
flutter::EncodableValue Plain(const flutter::EncodableValue& value);

// A success reply: the list of `value` alone.
flutter::EncodableValue Success(const flutter::EncodableValue& value);
// The handlers' error reply for `text`: (text, "Error", null).
flutter::EncodableValue HandlerError(const std::string& text);

// An options record as a channel value.
flutter::EncodableValue OptionsValue(
    const firebase_core_windows::CoreFirebaseOptions& options);
// An initialize response for an app with these options and no plugin
// constants, as a channel value.
flutter::EncodableValue ResponseValue(
    const std::string& name,
    const firebase_core_windows::CoreFirebaseOptions& options);

// The bytes of a UTF-8 text, as raw message bytes.
std::vector<uint8_t> TextBytes(const std::string& text);

// How often `needle` occurs in `text` (non-overlapping).
size_t CountOccurrences(const std::string& text, const std::string& needle);

}  // namespace testing
}  // namespace quillet

#endif  // QUILLET_TESTS_TESTING_CHANNEL_VALUES_H_
