#include "firebase_core/host_api_reply.h"

#include <any>
#include <string>
#include <variant>

namespace firebase_core_windows {

flutter::EncodableValue WrapError(std::string_view error_message) {
  return flutter::EncodableList{
      flutter::EncodableValue(std::string(error_message)),
      flutter::EncodableValue("Error"), flutter::EncodableValue()};
}

flutter::EncodableValue WrapError(const FlutterError& error) {
  return flutter::EncodableList{flutter::EncodableValue(error.code()),
                                flutter::EncodableValue(error.message()),
                                error.details()};
}

namespace internal {

const char* ExceptionText(const std::exception& error) {
  if (dynamic_cast<const std::bad_variant_access*>(&error) != nullptr) {
    return "bad variant access";
  }
  if (dynamic_cast<const std::bad_any_cast*>(&error) != nullptr) {
    return "Bad any_cast";
  }
  return error.what();
}

}  // namespace internal
}  // namespace firebase_core_windows
