// The options of one Firebase app as the Dart side sends and receives them:
// custom type 129 of the channels' codec, encoded as a list of its fourteen
// fields in the order below.
//
// The four required fields are plain strings (empty is a legal value); the
// ten optional ones are each absent or a string, and an empty string is
// present, not absent. Fields marked as carried are decoded and encoded
// faithfully but nothing in this program reads or fills them; their meaning
// belongs to the Dart side.
//
// A plain value: copyable and movable, not shared between threads.
#ifndef QUILLET_FIREBASE_CORE_CORE_FIREBASE_OPTIONS_H_
#define QUILLET_FIREBASE_CORE_CORE_FIREBASE_OPTIONS_H_

#include <optional>
#include <string>
#include <string_view>

#include "embedding/wrapper/encodable_value.h"

namespace firebase_core_windows {

class CoreFirebaseOptions {
 public:
  // Number of elements in the encoded list.
  static constexpr size_t kFieldCount = 14;

  // The required fields in encoded order; every optional field starts absent.
  CoreFirebaseOptions(std::string api_key, std::string app_id,
                      std::string messaging_sender_id, std::string project_id);

  // Required fields, elements 0 to 3.
  const std::string& api_key() const { return api_key_; }
  void set_api_key(std::string_view value) { api_key_ = std::string(value); }
  const std::string& app_id() const { return app_id_; }
  void set_app_id(std::string_view value) { app_id_ = std::string(value); }
  const std::string& messaging_sender_id() const {
    return messaging_sender_id_;
  }
  void set_messaging_sender_id(std::string_view value) {
    messaging_sender_id_ = std::string(value);
  }
  const std::string& project_id() const { return project_id_; }
  void set_project_id(std::string_view value) {
    project_id_ = std::string(value);
  }

  // Optional fields, elements 4 to 13, in encoded order. Each getter returns
  // null when the field is absent; a null pointer given to the first setter
  // makes it absent, the second setter makes it present.
  // Carried only.
  const std::string* option_4() const { return Get(option_4_); }
  void set_option_4(const std::string_view* value) { Set(&option_4_, value); }
  void set_option_4(std::string_view value) { option_4_ = std::string(value); }

  const std::string* database_url() const { return Get(database_url_); }
  void set_database_url(const std::string_view* value) {
    Set(&database_url_, value);
  }
  void set_database_url(std::string_view value) {
    database_url_ = std::string(value);
  }

  const std::string* storage_bucket() const { return Get(storage_bucket_); }
  void set_storage_bucket(const std::string_view* value) {
    Set(&storage_bucket_, value);
  }
  void set_storage_bucket(std::string_view value) {
    storage_bucket_ = std::string(value);
  }

  // Carried only.
  const std::string* option_7() const { return Get(option_7_); }
  void set_option_7(const std::string_view* value) { Set(&option_7_, value); }
  void set_option_7(std::string_view value) { option_7_ = std::string(value); }

  const std::string* tracking_id() const { return Get(tracking_id_); }
  void set_tracking_id(const std::string_view* value) {
    Set(&tracking_id_, value);
  }
  void set_tracking_id(std::string_view value) {
    tracking_id_ = std::string(value);
  }

  // Carried only.
  const std::string* option_9() const { return Get(option_9_); }
  void set_option_9(const std::string_view* value) { Set(&option_9_, value); }
  void set_option_9(std::string_view value) { option_9_ = std::string(value); }

  // Carried only.
  const std::string* option_10() const { return Get(option_10_); }
  void set_option_10(const std::string_view* value) { Set(&option_10_, value); }
  void set_option_10(std::string_view value) {
    option_10_ = std::string(value);
  }

  // Carried only.
  const std::string* option_11() const { return Get(option_11_); }
  void set_option_11(const std::string_view* value) { Set(&option_11_, value); }
  void set_option_11(std::string_view value) {
    option_11_ = std::string(value);
  }

  // Carried only.
  const std::string* option_12() const { return Get(option_12_); }
  void set_option_12(const std::string_view* value) { Set(&option_12_, value); }
  void set_option_12(std::string_view value) {
    option_12_ = std::string(value);
  }

  // Carried only.
  const std::string* option_13() const { return Get(option_13_); }
  void set_option_13(const std::string_view* value) { Set(&option_13_, value); }
  void set_option_13(std::string_view value) {
    option_13_ = std::string(value);
  }

  // The fourteen elements in encoded order: strings, null for an absent
  // optional field.
  flutter::EncodableList ToEncodableList() const;

  // The record in `list`, read by index; elements past the fourteenth are
  // ignored. Throws when the list does not have the record's shape:
  // std::out_of_range ("invalid vector subscript") when it is shorter,
  // flutter::BadVariantAccess ("bad variant access") when a required element
  // is not a string or an optional one is neither null nor a string.
  static CoreFirebaseOptions FromEncodableList(
      const flutter::EncodableList& list);
  // The same, moving the strings out of `list`, which is left unspecified
  // (also when this throws).
  static CoreFirebaseOptions FromEncodableList(flutter::EncodableList&& list);

 private:
  // Reads `list` (const or to be taken apart) in index order.
  template <typename List>
  static CoreFirebaseOptions FromList(List& list);

  static const std::string* Get(const std::optional<std::string>& field) {
    return field ? &*field : nullptr;
  }
  static void Set(std::optional<std::string>* field,
                  const std::string_view* value) {
    if (value == nullptr) {
      field->reset();
    } else {
      *field = std::string(*value);
    }
  }

  std::string api_key_;
  std::string app_id_;
  std::string messaging_sender_id_;
  std::string project_id_;
  std::optional<std::string> option_4_;
  std::optional<std::string> database_url_;
  std::optional<std::string> storage_bucket_;
  std::optional<std::string> option_7_;
  std::optional<std::string> tracking_id_;
  std::optional<std::string> option_9_;
  std::optional<std::string> option_10_;
  std::optional<std::string> option_11_;
  std::optional<std::string> option_12_;
  std::optional<std::string> option_13_;
};

}  // namespace firebase_core_windows

#endif  // QUILLET_FIREBASE_CORE_CORE_FIREBASE_OPTIONS_H_
