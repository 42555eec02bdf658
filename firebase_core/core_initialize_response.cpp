/*
 * Copies, encodes and decodes the record of one initialised app. The options sit behind a
 * unique_ptr, so copying is written out here to duplicate them, while moving is left to the
 * defaults. Encoding nests the options in the list as a custom value. Decoding looks up and
 * type-checks the four elements first, and only then copies or moves the larger ones into the
 * response.
 */
#include "firebase_core/core_initialize_response.h"

#include <type_traits>
#include <utility>

namespace firebase_core_windows {

CoreInitializeResponse::CoreInitializeResponse(
    std::string name, const CoreFirebaseOptions& options,
    const flutter::EncodableMap& plugin_constants)
    : name_(std::move(name)),
      options_(std::make_unique<CoreFirebaseOptions>(options)),
      plugin_constants_(plugin_constants) {}

// A moved-from source has a null options pointer; the copy then gets null as well instead of
// dereferencing it.
CoreInitializeResponse::CoreInitializeResponse(
    const CoreInitializeResponse& other)
    : name_(other.name_),
      options_(other.options_
                   ? std::make_unique<CoreFirebaseOptions>(*other.options_)
                   : nullptr),
      data_collection_enabled_(other.data_collection_enabled_),
      plugin_constants_(other.plugin_constants_) {}

CoreInitializeResponse& CoreInitializeResponse::operator=(
    const CoreInitializeResponse& other) {
  if (this != &other) {
    // The copy is completed before this object is touched, so an allocation that throws leaves the
    // old value intact. The assignment from an rvalue selects the defaulted move assignment, so
    // this operator does not call itself.
    CoreInitializeResponse copy(other);
    *this = std::move(copy);
  }
  return *this;
}

void CoreInitializeResponse::set_options(const CoreFirebaseOptions& value) {
  // The new object is built before the old one is released, so passing the response's own
  // options() works. References obtained earlier from options() dangle afterwards.
  options_ = std::make_unique<CoreFirebaseOptions>(value);
}

void CoreInitializeResponse::set_data_collection_enabled(const bool* value) {
  if (value == nullptr) {
    data_collection_enabled_.reset();
  } else {
    data_collection_enabled_ = *value;
  }
}

flutter::EncodableList CoreInitializeResponse::ToEncodableList() const {
  flutter::EncodableList list;
  list.reserve(kFieldCount);
  list.emplace_back(name_);
  // Dereferences the pointer without a check, so a moved-from response must not be encoded.
  list.emplace_back(flutter::CustomEncodableValue(*options_));
  list.push_back(data_collection_enabled_
                     ? flutter::EncodableValue(*data_collection_enabled_)
                     : flutter::EncodableValue());
  list.emplace_back(plugin_constants_);
  return list;
}

template <typename List>
CoreInitializeResponse CoreInitializeResponse::FromList(List& list) {
  // A const list is copied from, any other one moved from.
  constexpr bool kCopy = std::is_const_v<List>;
  using Value = std::conditional_t<kCopy, const flutter::EncodableValue,
                                   flutter::EncodableValue>;

  // The private default constructor leaves the options pointer null; both branches below fill it
  // before the response is returned, which options() relies on.
  CoreInitializeResponse response;
  auto& name = flutter::Get<std::string>(flutter::ElementAt(list, 0));
  Value& encodable_options = flutter::ElementAt(list, 1);
  auto& options = flutter::AnyCast<CoreFirebaseOptions>(
      flutter::Get<flutter::CustomEncodableValue>(encodable_options));
  Value& data_collection_enabled = flutter::ElementAt(list, 2);
  // Null leaves the flag absent, which keeps it distinct from an explicit false.
  if (!data_collection_enabled.IsNull()) {
    response.data_collection_enabled_ =
        flutter::Get<bool>(data_collection_enabled);
  }
  auto& plugin_constants =
      flutter::Get<flutter::EncodableMap>(flutter::ElementAt(list, 3));

  // Nothing has been moved yet at this point. A three-element list, for example, throws at index 3
  // while its name and options are still in place.
  if constexpr (kCopy) {
    response.name_ = name;
    response.options_ = std::make_unique<CoreFirebaseOptions>(options);
    response.plugin_constants_ = plugin_constants;
  } else {
    response.name_ = std::move(name);
    response.options_ =
        std::make_unique<CoreFirebaseOptions>(std::move(options));
    response.plugin_constants_ = std::move(plugin_constants);
  }
  return response;
}

CoreInitializeResponse CoreInitializeResponse::FromEncodableList(
    const flutter::EncodableList& list) {
  return FromList(list);
}

CoreInitializeResponse CoreInitializeResponse::FromEncodableList(
    flutter::EncodableList&& list) {
  return FromList(list);
}

}  // namespace firebase_core_windows
