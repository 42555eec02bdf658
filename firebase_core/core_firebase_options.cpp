/*
 * Turns an options record into the positional list that the codec carries, and back. Both decoding
 * entry points go through the FromList template, and the constness of the list they pass decides
 * in TakeString whether each string is copied or moved. Position is the only link between a field
 * and its element, so ToEncodableList and FromList have to keep the same order.
 */
#include "firebase_core/core_firebase_options.h"

#include <utility>

namespace firebase_core_windows {
namespace {

flutter::EncodableValue OptionalToValue(
    const std::optional<std::string>& field) {
  // The test is on the optional, not on its text, so a present empty string is encoded as an empty
  // string and not as null.
  return field ? flutter::EncodableValue(*field) : flutter::EncodableValue();
}

// The string in `value`, copied out of a const list or moved out of one
// that may be taken apart.
std::string TakeString(const flutter::EncodableValue& value) {
  return flutter::Get<std::string>(value);
}
// Moves only the text out; the element itself stays in the list, so later indexes do not shift.
std::string TakeString(flutter::EncodableValue& value) {
  return std::move(flutter::Get<std::string>(value));
}

template <typename List>
std::string RequiredFromList(List& list, size_t index) {
  return TakeString(flutter::ElementAt(list, index));
}

template <typename List>
std::optional<std::string> OptionalFromList(List& list, size_t index) {
  // The reference keeps the element's constness and identity. A plain auto would copy the element
  // first, and the move would then empty only that copy.
  auto& value = flutter::ElementAt(list, index);
  // Null has to be tested before the string is taken, because Get throws on null and an absent
  // field would make the whole decode fail.
  if (value.IsNull()) return std::nullopt;
  return TakeString(value);
}

}  // namespace

CoreFirebaseOptions::CoreFirebaseOptions(std::string api_key,
                                         std::string app_id,
                                         std::string messaging_sender_id,
                                         std::string project_id)
    : api_key_(std::move(api_key)),
      app_id_(std::move(app_id)),
      messaging_sender_id_(std::move(messaging_sender_id)),
      project_id_(std::move(project_id)) {}

flutter::EncodableList CoreFirebaseOptions::ToEncodableList() const {
  flutter::EncodableList list;
  list.reserve(kFieldCount);
  list.emplace_back(api_key_);
  list.emplace_back(app_id_);
  list.emplace_back(messaging_sender_id_);
  list.emplace_back(project_id_);
  list.push_back(OptionalToValue(option_4_));
  list.push_back(OptionalToValue(database_url_));
  list.push_back(OptionalToValue(storage_bucket_));
  list.push_back(OptionalToValue(option_7_));
  list.push_back(OptionalToValue(tracking_id_));
  list.push_back(OptionalToValue(option_9_));
  list.push_back(OptionalToValue(option_10_));
  list.push_back(OptionalToValue(option_11_));
  list.push_back(OptionalToValue(option_12_));
  list.push_back(OptionalToValue(option_13_));
  return list;
}

template <typename List>
CoreFirebaseOptions CoreFirebaseOptions::FromList(List& list) {
  // Separate statements: the elements are read in index order.
  std::string api_key = RequiredFromList(list, 0);
  std::string app_id = RequiredFromList(list, 1);
  std::string messaging_sender_id = RequiredFromList(list, 2);
  std::string project_id = RequiredFromList(list, 3);
  CoreFirebaseOptions options(std::move(api_key), std::move(app_id),
                              std::move(messaging_sender_id),
                              std::move(project_id));
  // A list that ends early still throws here: with five elements, index 4 is read and index 5
  // throws. The partly filled record is discarded, and strings already moved out of a mutable list
  // are not put back.
  options.option_4_ = OptionalFromList(list, 4);
  options.database_url_ = OptionalFromList(list, 5);
  options.storage_bucket_ = OptionalFromList(list, 6);
  options.option_7_ = OptionalFromList(list, 7);
  options.tracking_id_ = OptionalFromList(list, 8);
  options.option_9_ = OptionalFromList(list, 9);
  options.option_10_ = OptionalFromList(list, 10);
  options.option_11_ = OptionalFromList(list, 11);
  options.option_12_ = OptionalFromList(list, 12);
  options.option_13_ = OptionalFromList(list, 13);
  return options;
}

CoreFirebaseOptions CoreFirebaseOptions::FromEncodableList(
    const flutter::EncodableList& list) {
  return FromList(list);
}

CoreFirebaseOptions CoreFirebaseOptions::FromEncodableList(
    flutter::EncodableList&& list) {
  // A named rvalue reference is an lvalue, so List deduces to the non-const EncodableList and the
  // moving overload of TakeString is chosen.
  return FromList(list);
}

}  // namespace firebase_core_windows
