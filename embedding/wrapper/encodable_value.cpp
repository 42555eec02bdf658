/*
 * Orders message values so that they can be map keys, and backs the accessors that throw with
 * fixed texts. operator< takes its answer from CompareValues, which ranks by alternative first and
 * hands two values of the same alternative to the scalar, list or map helper; the list and map
 * helpers call back into it for nested values. One call tells before, equal or after, so nested
 * values need no second walk in the opposite direction.
 */
#include "embedding/wrapper/encodable_value.h"

#include <cmath>
#include <type_traits>

namespace flutter {
namespace {

int CompareValues(const EncodableValue& a, const EncodableValue& b);

// -1, 0 or 1 as `a` orders before, with or after `b`.
template <typename T>
int CompareScalars(const T& a, const T& b) {
  // With plain <, NaN is neither before nor after any number and would pass as equivalent to all
  // of them. Subtracting the flags puts it last: NaN against 1.5 gives 1 - 0 = 1, and NaN against
  // NaN gives 0.
  if constexpr (std::is_floating_point_v<T>) {
    const bool a_nan = std::isnan(a);
    const bool b_nan = std::isnan(b);
    if (a_nan || b_nan)
      return static_cast<int>(a_nan) - static_cast<int>(b_nan);
  }
  return a < b ? -1 : (b < a ? 1 : 0);
}

int CompareElements(const EncodableValue& a, const EncodableValue& b) {
  return CompareValues(a, b);
}

// Serves the elements of typed lists. For EncodableValue elements the non-template overload above
// wins, and that is what makes the comparison recurse.
template <typename T>
int CompareElements(const T& a, const T& b) {
  return CompareScalars(a, b);
}

template <typename T>
int CompareLists(const std::vector<T>& a, const std::vector<T>& b) {
  const size_t common = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < common; ++i) {
    if (int order = CompareElements(a[i], b[i])) return order;
  }
  // Reached when the common part is equal, so the shorter list comes first: {1} orders before {1,
  // 3}.
  return CompareScalars(a.size(), b.size());
}

// Both maps iterate in key order, so stepping through them together compares them as sorted lists
// of pairs; the first differing key or value decides, and the size only after that.
int CompareMaps(const EncodableMap& a, const EncodableMap& b) {
  auto j = b.begin();
  for (auto i = a.begin(); i != a.end() && j != b.end(); ++i, ++j) {
    if (int order = CompareValues(i->first, j->first)) return order;
    if (int order = CompareValues(i->second, j->second)) return order;
  }
  return CompareScalars(a.size(), b.size());
}

int CompareValues(const EncodableValue& a, const EncodableValue& b) {
  // A value left without one by an exception has index variant_npos, which
  // the + 1 puts first, as std::variant orders it.
  if (a.index() != b.index()) {
    return CompareScalars(a.index() + 1, b.index() + 1);
  }
  if (a.valueless_by_exception()) return 0;
  return std::visit(
      [&b](const auto& held) -> int {
        using T = std::decay_t<decltype(held)>;
        // The indexes are equal at this point, so get_if finds the same alternative in `b` and the
        // pointer is not null.
        const T& other = *std::get_if<T>(&b.AsVariant());
        if constexpr (std::is_same_v<T, std::monostate>) {
          return 0;
        } else if constexpr (std::is_same_v<T, std::string>) {
          return CompareScalars(held.compare(other), 0);
        } else if constexpr (std::is_same_v<T, EncodableMap>) {
          return CompareMaps(held, other);
        } else if constexpr (std::is_same_v<T, CustomEncodableValue>) {
          return held < other ? -1 : (other < held ? 1 : 0);
        } else if constexpr (std::is_arithmetic_v<T>) {
          return CompareScalars(held, other);
        } else {
          return CompareLists(held, other);
        }
      },
      a.AsVariant());
}

}  // namespace

bool operator<(const EncodableValue& a, const EncodableValue& b) {
  return CompareValues(a, b) < 0;
}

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
