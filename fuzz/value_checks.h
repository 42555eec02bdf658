// Comparisons and walks over values of the firebase_core channels' codec,
// for the oracles of the codec and channel fuzz targets.
//
// EncodableValue's own == is not what a round trip preserves: it says NaN is
// unequal to itself and that any two custom values of the same record type
// are equal. These functions compare what the bytes carry instead.
#ifndef QUILLET_FUZZ_VALUE_CHECKS_H_
#define QUILLET_FUZZ_VALUE_CHECKS_H_

#include "embedding/wrapper/encodable_value.h"

namespace quillet {
namespace fuzz {

// True when `a` and `b` hold the same alternative with the same content:
// floating-point numbers bit for bit, lists and maps element by element in
// order, the two records of the codec field by field. Custom values of any
// other type never compare equal.
bool SameValue(const flutter::EncodableValue& a,
               const flutter::EncodableValue& b);

// `value` as encoding it and decoding the bytes should give it back: an
// InvalidRecord (a record of the wrong shape, which the codec writes as
// null) becomes null, and a map whose keys become equal that way keeps the
// last of them in key order, as decoding does.
flutter::EncodableValue AsReencoded(const flutter::EncodableValue& value);

// True when `value` holds an InvalidRecord anywhere.
bool HoldsInvalidRecord(const flutter::EncodableValue& value);

// True when every string in `value` is well-formed UTF-8: strings in lists,
// map keys and values, and the text fields of the two records.
bool AllTextIsUtf8(const flutter::EncodableValue& value);

}  // namespace fuzz
}  // namespace quillet

#endif  // QUILLET_FUZZ_VALUE_CHECKS_H_
