/*
 * Walks a tree of codec values recursively to compare two trees, predict what re-encoding yields,
 * or look for invalid records and malformed text. The exported functions pick a branch by the
 * alternative held, and the helpers for lists, maps and records call back into them for nested
 * values, so the recursion is as deep as the nesting. Nothing is shared between calls. A value
 * with an InvalidRecord inside has to go through AsReencoded before SameValue can find it equal to
 * anything.
 */
#include "fuzz/value_checks.h"

#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/utf8.h"
#include "firebase_core/core_firebase_options.h"
#include "firebase_core/core_initialize_response.h"
#include "firebase_core/pigeon_codec.h"

namespace quillet {
namespace fuzz {
namespace {

using firebase_core_windows::CoreFirebaseOptions;
using firebase_core_windows::CoreInitializeResponse;
using firebase_core_windows::InvalidRecord;
using flutter::CustomEncodableValue;
using flutter::EncodableList;
using flutter::EncodableMap;
using flutter::EncodableValue;

// Comparing bytes makes a NaN equal to a NaN with the same payload and keeps 0.0 apart from -0.0,
// both the opposite of ==.
template <typename T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Overload resolution prefers this form for vectors. The general one would compare the vector
// objects' own bytes, not their elements.
template <typename T>
bool SameBits(const std::vector<T>& a, const std::vector<T>& b) {
  // An empty vector's data() may be null, which memcmp must not be given even for zero bytes.
  return a.size() == b.size() &&
         (a.empty() ||
          std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

bool SameList(const EncodableList& a, const EncodableList& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!SameValue(a[i], b[i])) return false;
  }
  return true;
}

// Both maps iterate in key order, so entries are paired by position and no lookup with the keys'
// own ordering is needed.
bool SameMap(const EncodableMap& a, const EncodableMap& b) {
  // The loop tests only `i` against the end; equal sizes keep `j` in range.
  if (a.size() != b.size()) return false;
  for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
    if (!SameValue(i->first, j->first) || !SameValue(i->second, j->second)) {
      return false;
    }
  }
  return true;
}

bool SameOptions(const CoreFirebaseOptions& a, const CoreFirebaseOptions& b) {
  return SameList(a.ToEncodableList(), b.ToEncodableList());
}

bool SameResponse(const CoreInitializeResponse& a,
                  const CoreInitializeResponse& b) {
  const bool* a_enabled = a.data_collection_enabled();
  const bool* b_enabled = b.data_collection_enabled();
  // Presence is compared before content, so an unset flag differs from one set to false, and
  // `*b_enabled` is read only when both pointers are non-null.
  return a.name() == b.name() && SameOptions(a.options(), b.options()) &&
         (a_enabled == nullptr) == (b_enabled == nullptr) &&
         (a_enabled == nullptr || *a_enabled == *b_enabled) &&
         SameMap(a.plugin_constants(), b.plugin_constants());
}

bool SameCustom(const CustomEncodableValue& a, const CustomEncodableValue& b) {
  if (const auto* options = a.TryGet<CoreFirebaseOptions>()) {
    const auto* other = b.TryGet<CoreFirebaseOptions>();
    return other != nullptr && SameOptions(*options, *other);
  }
  if (const auto* response = a.TryGet<CoreInitializeResponse>()) {
    const auto* other = b.TryGet<CoreInitializeResponse>();
    return other != nullptr && SameResponse(*response, *other);
  }
  // An InvalidRecord ends up here, so it is unequal even to itself.
  return false;
}

EncodableMap MapAsReencoded(const EncodableMap& map) {
  EncodableMap result;
  for (const auto& [key, value] : map) {
    // Later entries overwrite earlier ones. With null mapped to 1 and an InvalidRecord key mapped
    // to 2, null sorts first and both keys become null, leaving null mapped to 2; a plain insert
    // would keep 1.
    result.insert_or_assign(AsReencoded(key), AsReencoded(value));
  }
  return result;
}

bool AnyInvalidRecord(const EncodableMap& map) {
  for (const auto& [key, value] : map) {
    if (HoldsInvalidRecord(key) || HoldsInvalidRecord(value)) return true;
  }
  return false;
}

bool OptionsTextIsUtf8(const CoreFirebaseOptions& options) {
  // Wrapping the field list as a value lets the general walk check its strings.
  return AllTextIsUtf8(EncodableValue(options.ToEncodableList()));
}

}  // namespace

bool SameValue(const EncodableValue& a, const EncodableValue& b) {
  // Equal indexes guarantee that std::get below cannot throw. An int32 5 and an int64 5 therefore
  // differ.
  if (a.index() != b.index()) return false;
  return std::visit(
      [&b](const auto& held) -> bool {
        using T = std::decay_t<decltype(held)>;
        const T& other = std::get<T>(b.AsVariant());
        if constexpr (std::is_same_v<T, EncodableList>) {
          return SameList(held, other);
        } else if constexpr (std::is_same_v<T, EncodableMap>) {
          return SameMap(held, other);
        } else if constexpr (std::is_same_v<T, CustomEncodableValue>) {
          return SameCustom(held, other);
        } else if constexpr (std::is_same_v<T, double> ||
                             std::is_same_v<T, std::vector<double>> ||
                             std::is_same_v<T, std::vector<float>>) {
          return SameBits(held, other);
        } else {
          return held == other;
        }
      },
      a.AsVariant());
}

EncodableValue AsReencoded(const EncodableValue& value) {
  if (const auto* list = std::get_if<EncodableList>(&value)) {
    EncodableList result;
    result.reserve(list->size());
    for (const EncodableValue& element : *list) {
      result.push_back(AsReencoded(element));
    }
    return EncodableValue(std::move(result));
  }
  if (const auto* map = std::get_if<EncodableMap>(&value)) {
    return EncodableValue(MapAsReencoded(*map));
  }
  if (const auto* custom = std::get_if<CustomEncodableValue>(&value)) {
    if (const auto* response = custom->TryGet<CoreInitializeResponse>()) {
      // Only the plugin constants can change; the other fields are carried over by the copy.
      CoreInitializeResponse copy = *response;
      copy.set_plugin_constants(MapAsReencoded(response->plugin_constants()));
      return CustomEncodableValue(std::move(copy));
    }
    if (custom->TryGet<CoreFirebaseOptions>() != nullptr) return value;
    // Every custom type other than the two records becomes null, not just InvalidRecord.
    return EncodableValue();
  }
  return value;
}

bool HoldsInvalidRecord(const EncodableValue& value) {
  if (const auto* list = std::get_if<EncodableList>(&value)) {
    for (const EncodableValue& element : *list) {
      if (HoldsInvalidRecord(element)) return true;
    }
    return false;
  }
  if (const auto* map = std::get_if<EncodableMap>(&value)) {
    return AnyInvalidRecord(*map);
  }
  if (const auto* custom = std::get_if<CustomEncodableValue>(&value)) {
    if (custom->TryGet<InvalidRecord>() != nullptr) return true;
    if (const auto* response = custom->TryGet<CoreInitializeResponse>()) {
      // Of a response's fields, only the plugin constants are searched.
      return AnyInvalidRecord(response->plugin_constants());
    }
  }
  return false;
}

bool AllTextIsUtf8(const EncodableValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) {
    return quillet::IsValidUtf8(*text);
  }
  if (const auto* list = std::get_if<EncodableList>(&value)) {
    for (const EncodableValue& element : *list) {
      if (!AllTextIsUtf8(element)) return false;
    }
    return true;
  }
  if (const auto* map = std::get_if<EncodableMap>(&value)) {
    for (const auto& [key, element] : *map) {
      if (!AllTextIsUtf8(key) || !AllTextIsUtf8(element)) return false;
    }
    return true;
  }
  if (const auto* custom = std::get_if<CustomEncodableValue>(&value)) {
    if (const auto* options = custom->TryGet<CoreFirebaseOptions>()) {
      return OptionsTextIsUtf8(*options);
    }
    if (const auto* response = custom->TryGet<CoreInitializeResponse>()) {
      return quillet::IsValidUtf8(response->name()) &&
             OptionsTextIsUtf8(response->options()) &&
             AllTextIsUtf8(EncodableValue(response->plugin_constants()));
    }
    // The reason text counts too, although AsReencoded drops it.
    if (const auto* invalid = custom->TryGet<InvalidRecord>()) {
      return quillet::IsValidUtf8(invalid->reason);
    }
  }
  // Values without text pass, as do custom values of other types, whose content is not examined.
  return true;
}

}  // namespace fuzz
}  // namespace quillet
