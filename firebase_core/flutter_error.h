// Failures at the platform-channel boundary as values: FlutterError is the
// error the Dart side receives (code, message, details), and ErrorOr<T> is
// what a host interface method answers with: a value or such an error.
// Methods without a result answer with std::optional<FlutterError>, empty
// for success.
//
// Plain values; not shared between threads.
#ifndef QUILLET_FIREBASE_CORE_FLUTTER_ERROR_H_
#define QUILLET_FIREBASE_CORE_FLUTTER_ERROR_H_

#include <string>
#include <utility>
#include <variant>

#include "embedding/wrapper/encodable_value.h"

namespace firebase_core_windows {

class FlutterError {
 public:
  explicit FlutterError(std::string code) : code_(std::move(code)) {}
  FlutterError(std::string code, std::string message)
      : code_(std::move(code)), message_(std::move(message)) {}
  FlutterError(std::string code, std::string message,
               flutter::EncodableValue details)
      : code_(std::move(code)),
        message_(std::move(message)),
        details_(std::move(details)) {}

  const std::string& code() const { return code_; }
  const std::string& message() const { return message_; }
  // Null when there are none.
  const flutter::EncodableValue& details() const { return details_; }

 private:
  std::string code_;
  std::string message_;
  flutter::EncodableValue details_;
};

// Exactly one T or one FlutterError.
template <typename T>
class ErrorOr {
 public:
  ErrorOr(const T& value) : held_(value) {}
  ErrorOr(T&& value) : held_(std::move(value)) {}
  ErrorOr(const FlutterError& error) : held_(error) {}
  ErrorOr(FlutterError&& error) : held_(std::move(error)) {}

  bool has_error() const { return std::holds_alternative<FlutterError>(held_); }

  // The held value; the owner may move it out. Throws
  // flutter::BadVariantAccess when this holds an error.
  const T& value() const { return Held<T>(); }
  T& value() { return const_cast<T&>(Held<T>()); }

  // The held error; throws flutter::BadVariantAccess when this holds a value.
  const FlutterError& error() const { return Held<FlutterError>(); }

 private:
  template <typename U>
  const U& Held() const {
    const U* held = std::get_if<U>(&held_);
    if (held == nullptr) throw flutter::BadVariantAccess();
    return *held;
  }

  std::variant<T, FlutterError> held_;
};

}  // namespace firebase_core_windows

#endif  // QUILLET_FIREBASE_CORE_FLUTTER_ERROR_H_
