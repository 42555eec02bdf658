#include "embedding/wrapper/encodable_value.h"

namespace flutter {

const char* BadVariantAccess::what() const noexcept {
  return "bad variant access";
}

const char* BadAnyCast::what() const noexcept { return "Bad any_cast"; }

bool CustomEncodableValue::operator<(const CustomEncodableValue& other) const {
  return value_.type().before(other.value_.type());
}

bool CustomEncodableValue::operator==(const CustomEncodableValue& other) const {
  return value_.type() == other.value_.type();
}

int64_t EncodableValue::LongValue() const {
  if (const int32_t* value = std::get_if<int32_t>(this)) return *value;
  if (const int64_t* value = std::get_if<int64_t>(this)) return *value;
  throw BadVariantAccess();
}

const EncodableValue& ElementAt(const EncodableList& list, size_t index) {
  if (index >= list.size()) throw std::out_of_range("invalid vector subscript");
  return list[index];
}

EncodableValue& ElementAt(EncodableList& list, size_t index) {
  if (index >= list.size()) throw std::out_of_range("invalid vector subscript");
  return list[index];
}

}  // namespace flutter
