// What the Dart side learns about one initialised app: custom type 130 of
// the channels' codec, encoded as a list of its four fields (name, options,
// data collection flag, plugin constants) in that order.
//
// The response owns its options behind a pointer: copying a response copies
// the options, moving it moves the pointer (a moved-from response has no
// options and may only be assigned to or destroyed).
//
// A plain value; not shared between threads.
#ifndef QUILLET_FIREBASE_CORE_CORE_INITIALIZE_RESPONSE_H_
#define QUILLET_FIREBASE_CORE_CORE_INITIALIZE_RESPONSE_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "embedding/wrapper/encodable_value.h"
#include "firebase_core/core_firebase_options.h"

namespace firebase_core_windows {

class CoreInitializeResponse {
 public:
  // Number of elements in the encoded list.
  static constexpr size_t kFieldCount = 4;

  // `options` and `plugin_constants` are copied; data collection starts
  // absent.
  CoreInitializeResponse(std::string name, const CoreFirebaseOptions& options,
                         const flutter::EncodableMap& plugin_constants);

  CoreInitializeResponse(const CoreInitializeResponse& other);
  CoreInitializeResponse& operator=(const CoreInitializeResponse& other);
  CoreInitializeResponse(CoreInitializeResponse&& other) = default;
  CoreInitializeResponse& operator=(CoreInitializeResponse&& other) = default;

  const std::string& name() const { return name_; }
  void set_name(std::string_view value) { name_ = std::string(value); }

  const CoreFirebaseOptions& options() const { return *options_; }
  void set_options(const CoreFirebaseOptions& value);

  // Null when absent; a null pointer given to the first setter makes it
  // absent.
  const bool* data_collection_enabled() const {
    return data_collection_enabled_ ? &*data_collection_enabled_ : nullptr;
  }
  void set_data_collection_enabled(const bool* value);
  void set_data_collection_enabled(bool value) {
    data_collection_enabled_ = value;
  }

  // Constants of other FlutterFire plugins, ordered by key.
  const flutter::EncodableMap& plugin_constants() const {
    return plugin_constants_;
  }
  void set_plugin_constants(const flutter::EncodableMap& value) {
    plugin_constants_ = value;
  }

  // The four elements in encoded order: the name, a custom value holding a
  // copy of the options, the flag or null, a copy of the map.
  flutter::EncodableList ToEncodableList() const;

  // The record in `list`, read by index; elements past the fourth are
  // ignored. Throws when the list does not have the record's shape:
  // std::out_of_range ("invalid vector subscript") when it is shorter,
  // flutter::BadVariantAccess ("bad variant access") for an element of
  // another kind, flutter::BadAnyCast ("Bad any_cast") when element 1 holds
  // another record than CoreFirebaseOptions.
  static CoreInitializeResponse FromEncodableList(
      const flutter::EncodableList& list);
  // The same, moving the fields out of `list`, which is left unspecified
  // (also when this throws).
  static CoreInitializeResponse FromEncodableList(
      flutter::EncodableList&& list);

 private:
  CoreInitializeResponse() = default;
  // Reads `list` (const or to be taken apart) in index order.
  template <typename List>
  static CoreInitializeResponse FromList(List& list);

  std::string name_;
  std::unique_ptr<CoreFirebaseOptions> options_;
  std::optional<bool> data_collection_enabled_;
  flutter::EncodableMap plugin_constants_;
};

}  // namespace firebase_core_windows

#endif  // QUILLET_FIREBASE_CORE_CORE_INITIALIZE_RESPONSE_H_
