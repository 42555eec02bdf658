// The value type of platform-channel messages: one value of the standard
// message codec (null, bool, 32- and 64-bit integers, double, string, the five
// typed lists, a list of values, a map ordered by key), or a custom value that
// holds any copyable record for a codec extension to encode.
//
// EncodableValue is a std::variant, so std::get_if and std::holds_alternative
// work on it. For access that may fail, use the accessors below rather than
// std::get and std::any_cast: their exceptions carry the fixed texts "bad
// variant access", "Bad any_cast" and "invalid vector subscript", which channel
// handlers put into error replies, whatever the standard library's own wording.
//
// Values are plain data: copies are deep, and nothing is shared between
// threads unless the caller shares it.
#ifndef QUILLET_EMBEDDING_WRAPPER_ENCODABLE_VALUE_H_
#define QUILLET_EMBEDDING_WRAPPER_ENCODABLE_VALUE_H_

#include <any>
#include <cstddef>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

namespace flutter {

// Thrown when a value does not hold the alternative asked for.
class BadVariantAccess : public std::bad_variant_access {
 public:
  const char* what() const noexcept override;
};

// Thrown when a custom value does not hold the record type asked for.
class BadAnyCast : public std::bad_any_cast {
 public:
  const char* what() const noexcept override;
};

// Holds a record of any copyable type for a codec extension. Custom values
// are not comparable by content: they order by the held type only, and two
// custom values holding the same type compare equal. That keeps maps with
// custom keys consistent under copying, but such a map holds at most one key
// per record type.
class CustomEncodableValue {
 public:
  explicit CustomEncodableValue(const std::any& value) : value_(value) {}
  explicit CustomEncodableValue(std::any&& value) : value_(std::move(value)) {}

  const std::any& value() const { return value_; }
  std::any& value() { return value_; }
  const std::any& operator*() const { return value_; }
  // The type of the held record.
  const std::type_info& type() const { return value_.type(); }

  // The held record if it is a T, else null.
  template <typename T>
  const T* TryGet() const {
    return std::any_cast<T>(&value_);
  }
  template <typename T>
  T* TryGet() {
    return std::any_cast<T>(&value_);
  }

  bool operator<(const CustomEncodableValue& other) const;
  bool operator==(const CustomEncodableValue& other) const;
  bool operator!=(const CustomEncodableValue& other) const {
    return !(*this == other);
  }

 private:
  std::any value_;
};

class EncodableValue;

using EncodableList = std::vector<EncodableValue>;
using EncodableMap = std::map<EncodableValue, EncodableValue>;

namespace internal {
// The alternatives in this order; values of different alternatives order by
// their position here.
using EncodableValueVariant =
    std::variant<std::monostate, bool, int32_t, int64_t, double, std::string,
                 std::vector<uint8_t>, std::vector<int32_t>,
                 std::vector<int64_t>, std::vector<double>, EncodableList,
                 EncodableMap, CustomEncodableValue, std::vector<float>>;
}  // namespace internal

class EncodableValue : public internal::EncodableValueVariant {
 public:
  using Variant = internal::EncodableValueVariant;
  using Variant::Variant;
  using Variant::operator=;

  EncodableValue() = default;
  // A string literal is a string, not a bool.
  EncodableValue(const char* text) : Variant(std::string(text)) {}
  EncodableValue& operator=(const char* text) {
    Variant::operator=(std::string(text));
    return *this;
  }

  bool IsNull() const { return std::holds_alternative<std::monostate>(*this); }

  // The integer of an int32 or int64 value (senders choose the width by
  // magnitude, so readers take both). Throws BadVariantAccess otherwise.
  int64_t LongValue() const;

  const Variant& AsVariant() const { return *this; }
  Variant& AsVariant() { return *this; }
};

// Values order by alternative, in the variant's order above, then by what
// they hold: numbers by value, with NaN after every other number and
// equivalent to any NaN; strings byte by byte; typed lists and lists element
// by element; maps by their key, value pairs; custom values by record type.
// This is a strict weak order for all values, so that maps keyed by whatever
// a message held stay consistent, and a comparison visits each element at
// most once however deeply the values nest (std::variant's own < compares
// nested lists in both directions at every level, doubling the work per
// level).
bool operator<(const EncodableValue& a, const EncodableValue& b);
inline bool operator>(const EncodableValue& a, const EncodableValue& b) {
  return b < a;
}
inline bool operator<=(const EncodableValue& a, const EncodableValue& b) {
  return !(b < a);
}
inline bool operator>=(const EncodableValue& a, const EncodableValue& b) {
  return !(a < b);
}

// The alternative T of `value`; throws BadVariantAccess when it holds another.
template <typename T>
const T& Get(const EncodableValue& value) {
  const T* held = std::get_if<T>(&value.AsVariant());
  if (held == nullptr) throw BadVariantAccess();
  return *held;
}

template <typename T>
T& Get(EncodableValue& value) {
  T* held = std::get_if<T>(&value.AsVariant());
  if (held == nullptr) throw BadVariantAccess();
  return *held;
}

// The record of type T held by `value`; throws BadAnyCast when it holds
// another type.
template <typename T>
const T& AnyCast(const CustomEncodableValue& value) {
  const T* held = value.TryGet<T>();
  if (held == nullptr) throw BadAnyCast();
  return *held;
}

template <typename T>
T& AnyCast(CustomEncodableValue& value) {
  T* held = value.TryGet<T>();
  if (held == nullptr) throw BadAnyCast();
  return *held;
}

// Element `index` of `list`; throws std::out_of_range with the text "invalid
// vector subscript" when the list is shorter.
const EncodableValue& ElementAt(const EncodableList& list, size_t index);
EncodableValue& ElementAt(EncodableList& list, size_t index);

}  // namespace flutter

#endif  // QUILLET_EMBEDDING_WRAPPER_ENCODABLE_VALUE_H_
