// Fuzz target: the codec of the firebase_core channels (the standard message
// codec with the records CoreFirebaseOptions, 129, and
// CoreInitializeResponse, 130). Two properties on every input:
//
// 1. The input as a message: decoding it, encoding the value and decoding
//    the bytes gives the value back (a record of the wrong shape comes back
//    as null, since the codec writes it so), and encoding that value again
//    gives the same bytes.
// 2. The input as the recipe of a value (lists, maps, strings, numbers with
//    any bit pattern, typed lists, both records, nested up to the codec's
//    limit of kMaxNestingDepth): its bytes decode to exactly that value,
//    with no byte left over and no read past the end.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "embedding/wrapper/byte_buffer_streams.h"
#include "embedding/wrapper/encodable_value.h"
#include "embedding/wrapper/standard_codec_serializer.h"
#include "firebase_core/core_firebase_options.h"
#include "firebase_core/core_initialize_response.h"
#include "firebase_core/pigeon_codec.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/value_checks.h"

namespace {

using firebase_core_windows::CoreFirebaseOptions;
using firebase_core_windows::CoreInitializeResponse;
using firebase_core_windows::GetCodec;
using firebase_core_windows::PigeonInternalCodecSerializer;
using flutter::CustomEncodableValue;
using flutter::EncodableList;
using flutter::EncodableMap;
using flutter::EncodableValue;
using quillet::fuzz::Fail;

constexpr size_t kMaxElements = 12;
constexpr size_t kMaxTypedElements = 40;
constexpr size_t kMaxTextBytes = 48;

// Builds a value from fuzz input. A depth counts the values open at once
// while the value is read back, itself included, as the codec's limit
// does: a record is one value and its field list another.
class ValueBuilder {
 public:
  explicit ValueBuilder(FuzzedDataProvider* input) : input_(input) {}

  // A value nesting at most `depth` (at least 1) values deep.
  EncodableValue Build(size_t depth) {
    enum Kind : uint8_t {
      kNull,
      kTrue,
      kFalse,
      kInt32,
      kInt64,
      kDouble,
      kString,
      kBytes,
      kInt32s,
      kInt64s,
      kDoubles,
      kFloats,
      kList,
      kMap,
      kOptions,
      kResponse,
      kChain,  // single-element lists around a value, to reach the limit
      kLastKind = kChain,
    };
    switch (input_->ConsumeIntegralInRange<uint8_t>(0, kLastKind)) {
      case kNull:
        return EncodableValue();
      case kTrue:
        return EncodableValue(true);
      case kFalse:
        return EncodableValue(false);
      case kInt32:
        return EncodableValue(input_->ConsumeIntegral<int32_t>());
      case kInt64:
        return EncodableValue(input_->ConsumeIntegral<int64_t>());
      case kDouble:
        return EncodableValue(Bits<double, uint64_t>());
      case kString:
        return EncodableValue(Text());
      case kBytes:
        return EncodableValue(Numbers<uint8_t>());
      case kInt32s:
        return EncodableValue(Numbers<int32_t>());
      case kInt64s:
        return EncodableValue(Numbers<int64_t>());
      case kDoubles:
        return EncodableValue(Floats<double, uint64_t>());
      case kFloats:
        return EncodableValue(Floats<float, uint32_t>());
      case kList: {
        EncodableList list;
        const size_t count = Count(kMaxElements, depth);
        for (size_t i = 0; i < count; ++i) list.push_back(Build(depth - 1));
        return EncodableValue(std::move(list));
      }
      case kMap:
        return EncodableValue(Map(depth));
      case kOptions:
        // The record, its field list, the fields.
        if (depth < 3) return EncodableValue();
        return CustomEncodableValue(Options());
      case kResponse: {
        // The record, its field list, the options record, its field list,
        // its fields; the constants map sits where the options record does.
        if (depth < 5) return EncodableValue();
        std::string name = Text();
        CoreFirebaseOptions options = Options();
        CoreInitializeResponse response(std::move(name), options,
                                        Map(depth - 2));
        if (input_->ConsumeBool()) {
          response.set_data_collection_enabled(input_->ConsumeBool());
        }
        return CustomEncodableValue(std::move(response));
      }
      case kChain: {
        // At least one wrap, so that every step goes a level deeper: a
        // chain of no wraps recursed at the same depth for as long as the
        // input lasted, until the stack ran out.
        if (depth < 2) return EncodableValue();
        const size_t wraps =
            input_->ConsumeIntegralInRange<size_t>(1, depth - 1);
        EncodableValue value = Build(depth - wraps);
        for (size_t i = 0; i < wraps; ++i) {
          // Moved in, not through an initializer list, which would copy the
          // value at every level.
          EncodableList wrapper;
          wrapper.push_back(std::move(value));
          value = EncodableValue(std::move(wrapper));
        }
        return value;
      }
    }
    return EncodableValue();
  }

 private:
  // An element count; containers at the last level hold nothing.
  size_t Count(size_t max, size_t depth) {
    return depth < 2 ? 0 : input_->ConsumeIntegralInRange<size_t>(0, max);
  }

  std::string Text() {
    return input_->ConsumeRandomLengthString(kMaxTextBytes);
  }

  // Any bit pattern: NaNs with payloads, infinities, negative zero.
  template <typename Float, typename Int>
  Float Bits() {
    const Int bits = input_->ConsumeIntegral<Int>();
    Float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
  }

  template <typename T>
  std::vector<T> Numbers() {
    std::vector<T> list(
        input_->ConsumeIntegralInRange<size_t>(0, kMaxTypedElements));
    for (T& element : list) element = input_->ConsumeIntegral<T>();
    return list;
  }

  template <typename Float, typename Int>
  std::vector<Float> Floats() {
    std::vector<Float> list(
        input_->ConsumeIntegralInRange<size_t>(0, kMaxTypedElements));
    for (Float& element : list) element = Bits<Float, Int>();
    return list;
  }

  EncodableMap Map(size_t depth) {
    EncodableMap map;
    const size_t count = Count(kMaxElements, depth);
    for (size_t i = 0; i < count; ++i) {
      EncodableValue key = Build(depth - 1);
      map.insert_or_assign(std::move(key), Build(depth - 1));
    }
    return map;
  }

  CoreFirebaseOptions Options() {
    std::string api_key = Text();
    std::string app_id = Text();
    std::string sender = Text();
    std::string project = Text();
    CoreFirebaseOptions options(std::move(api_key), std::move(app_id),
                                std::move(sender), std::move(project));
    using Setter = void (CoreFirebaseOptions::*)(std::string_view);
    for (Setter set : {
             static_cast<Setter>(&CoreFirebaseOptions::set_option_4),
             static_cast<Setter>(&CoreFirebaseOptions::set_database_url),
             static_cast<Setter>(&CoreFirebaseOptions::set_storage_bucket),
             static_cast<Setter>(&CoreFirebaseOptions::set_option_7),
             static_cast<Setter>(&CoreFirebaseOptions::set_tracking_id),
             static_cast<Setter>(&CoreFirebaseOptions::set_option_9),
             static_cast<Setter>(&CoreFirebaseOptions::set_option_10),
             static_cast<Setter>(&CoreFirebaseOptions::set_option_11),
             static_cast<Setter>(&CoreFirebaseOptions::set_option_12),
             static_cast<Setter>(&CoreFirebaseOptions::set_option_13),
         }) {
      if (input_->ConsumeBool()) (options.*set)(Text());
    }
    return options;
  }

  FuzzedDataProvider* input_;
};

std::vector<uint8_t> Encode(const EncodableValue& value) {
  return std::move(*GetCodec().EncodeMessage(value));
}

// The codec's values are held where it made them: copying one costs as much
// as decoding it.
void CheckMessageRoundTrip(const uint8_t* data, size_t size) {
  const auto decoded_value = GetCodec().DecodeMessage(data, size);
  const EncodableValue& decoded = *decoded_value;
  const std::vector<uint8_t> bytes = Encode(decoded);
  const auto again_value = GetCodec().DecodeMessage(bytes);
  const EncodableValue& again = *again_value;
  if (!quillet::fuzz::SameValue(quillet::fuzz::AsReencoded(decoded), again)) {
    Fail("a decoded message does not survive encoding and decoding");
  }
  // With a record of the wrong shape, the first encoding may hold map keys
  // that decode as one (both written as null); from then on it is stable.
  if (!quillet::fuzz::HoldsInvalidRecord(decoded) && Encode(again) != bytes) {
    Fail("encoding a decoded message is not stable");
  }
}

void CheckBuiltValueRoundTrip(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const EncodableValue value = ValueBuilder(&input).Build(
      flutter::StandardCodecSerializer::kMaxNestingDepth);
  const std::vector<uint8_t> bytes = Encode(value);
  flutter::ByteBufferStreamReader reader(bytes.data(), bytes.size());
  const EncodableValue decoded =
      PigeonInternalCodecSerializer::GetInstance().ReadValue(&reader);
  if (reader.exhausted() || reader.BytesLeft() != 0) {
    Fail("an encoded value does not decode to its exact bytes");
  }
  if (!quillet::fuzz::SameValue(value, decoded)) {
    Fail("an encoded value decodes to another value");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  quillet::fuzz::PrepareFuzzProcess(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckMessageRoundTrip(data, size);
  CheckBuiltValueRoundTrip(data, size);
  return 0;
}
