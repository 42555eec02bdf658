#include "embedding/wrapper/standard_codec_serializer.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace flutter {
namespace {

// Type bytes of the standard codec.
enum TypeByte : uint8_t {
  // A read past the end yields the byte 0, so a missing value decodes as null.
  kNull = 0,
  kTrue = 1,
  kFalse = 2,
  kInt32 = 3,
  kInt64 = 4,
  kFloat64 = 6,
  kString = 7,
  kUInt8List = 8,
  kInt32List = 9,
  kInt64List = 10,
  kFloat64List = 11,
  kList = 12,
  kMap = 13,
  kFloat32List = 14,
};

// Counts one open value on `stream` for as long as it lives.
class OpenValue {
 public:
  // The counter must outlive this object, which holds only a pointer to it.
  explicit OpenValue(size_t* open_values) : open_values_(open_values) {
    ++*open_values_;
  }
  // Runs on every way out of ReadValue, an exception included, so the depth cannot drift.
  ~OpenValue() { --*open_values_; }
  // A copy would count down a second time for a single count up.
  OpenValue(const OpenValue&) = delete;
  OpenValue& operator=(const OpenValue&) = delete;

 private:
  size_t* open_values_;
};

// Reads a typed list: size, padding to the element width, the elements. A
// size that the bytes left cannot hold is a read past the end and yields an
// empty list before anything is allocated.
template <typename T>
std::vector<T> ReadTypedList(size_t size, ByteStreamReader* stream) {
  std::vector<T> list;
  // The padding is skipped before the check, so that only bytes usable for elements are counted.
  // An int32 list of two at the start of a message has its type at 0, its size at 1, padding at 2
  // and 3, and its elements at 4 to 11.
  stream->ReadAlignment(sizeof(T) > 1 ? sizeof(T) : 1);
  if (!stream->CheckAvailable(size, sizeof(T))) return list;
  list.resize(size);
  stream->ReadBytes(reinterpret_cast<uint8_t*>(list.data()), size * sizeof(T));
  return list;
}

// The caller writes the type byte and the size first, because the padding lies between the size
// and the elements. It is written for an empty list too, and ReadTypedList skips it there as well.
template <typename T>
void WriteTypedList(const std::vector<T>& list, ByteStreamWriter* stream) {
  stream->WriteAlignment(sizeof(T) > 1 ? sizeof(T) : 1);
  stream->WriteBytes(reinterpret_cast<const uint8_t*>(list.data()),
                     list.size() * sizeof(T));
}

}  // namespace

StandardCodecSerializer::~StandardCodecSerializer() = default;

const StandardCodecSerializer& StandardCodecSerializer::GetInstance() {
  // Never destroyed: codecs bound to it may be used until the process ends.
  static const StandardCodecSerializer* instance = new StandardCodecSerializer;
  return *instance;
}

EncodableValue StandardCodecSerializer::ReadValue(
    ByteStreamReader* stream) const {
  // Reached only through an extension that reads a nested value itself;
  // lists and maps stop one level earlier (see MayNest).
  if (!MayNest(stream)) return EncodableValue();
  // No open value means this is the outermost one, so the allowance starts afresh from the bytes
  // left. This must happen before OpenValue raises the count, or the test would never hold.
  if (stream->open_values_ == 0) {
    stream->reservable_elements_ = stream->BytesLeft();
  }
  OpenValue open(&stream->open_values_);
  uint8_t type = stream->ReadByte();
  return ReadValueOfType(type, stream);
}

// Tells whether one more value may be opened inside the current ones. At the limit it ends the
// reading, which also stops the loops of all enclosing lists and maps; the exhausted test keeps
// the line from being printed again as they unwind.
bool StandardCodecSerializer::MayNest(ByteStreamReader* stream) {
  if (stream->open_values_ < kMaxNestingDepth) return true;
  if (!stream->exhausted()) {
    std::fputs(
        "Values nested too deeply in StandardCodecSerializer::ReadValue\n",
        stderr);
    stream->EndReading();
  }
  return false;
}

EncodableValue StandardCodecSerializer::ReadValueOfType(
    uint8_t type, ByteStreamReader* stream) const {
  switch (type) {
    case kNull:
      return EncodableValue();
    case kTrue:
      return EncodableValue(true);
    case kFalse:
      return EncodableValue(false);
    case kInt32:
      return EncodableValue(stream->ReadInt32());
    case kInt64:
      return EncodableValue(stream->ReadInt64());
    case kFloat64:
      stream->ReadAlignment(8);
      return EncodableValue(stream->ReadDouble());
    case kString: {
      size_t size = ReadSize(stream);
      std::string text;
      if (!stream->CheckAvailable(size, 1))
        return EncodableValue(std::move(text));
      text.resize(size);
      stream->ReadBytes(reinterpret_cast<uint8_t*>(&text[0]), size);
      return EncodableValue(std::move(text));
    }
    case kUInt8List:
      return EncodableValue(ReadTypedList<uint8_t>(ReadSize(stream), stream));
    case kInt32List:
      return EncodableValue(ReadTypedList<int32_t>(ReadSize(stream), stream));
    case kInt64List:
      return EncodableValue(ReadTypedList<int64_t>(ReadSize(stream), stream));
    case kFloat64List:
      return EncodableValue(ReadTypedList<double>(ReadSize(stream), stream));
    case kFloat32List:
      return EncodableValue(ReadTypedList<float>(ReadSize(stream), stream));
    case kList: {
      size_t size = ReadSize(stream);
      EncodableList list;
      if (size > 0 && !MayNest(stream)) return EncodableValue(std::move(list));
      // Whatever the size claims, room is reserved only for elements the
      // message's bytes can hold (see reservable_elements_).
      const size_t reserved =
          std::min({size, stream->BytesLeft(), stream->reservable_elements_});
      stream->reservable_elements_ -= reserved;
      list.reserve(reserved);
      for (size_t i = 0; i < size && !stream->exhausted(); ++i) {
        list.push_back(ReadValue(stream));
      }
      return EncodableValue(std::move(list));
    }
    case kMap: {
      size_t size = ReadSize(stream);
      EncodableMap map;
      if (size > 0 && !MayNest(stream)) return EncodableValue(std::move(map));
      for (size_t i = 0; i < size && !stream->exhausted(); ++i) {
        EncodableValue key = ReadValue(stream);
        EncodableValue value = ReadValue(stream);
        // Keys come sorted from an encoded map: the end is where they go,
        // found without a search. A repeated key still keeps its last value.
        map.insert_or_assign(map.end(), std::move(key), std::move(value));
      }
      return EncodableValue(std::move(map));
    }
    default:
      std::fprintf(stderr,
                   "Unknown type in StandardCodecSerializer::ReadValueOfType: "
                   "%d\n",
                   static_cast<int>(type));
      return EncodableValue();
  }
}

void StandardCodecSerializer::WriteValue(const EncodableValue& value,
                                         ByteStreamWriter* stream) const {
  // The case numbers are positions in EncodableValueVariant and must change with it; the float
  // list is 13 because it stands after the custom value.
  switch (value.index()) {
    case 0:  // null
      stream->WriteByte(kNull);
      return;
    case 1:
      stream->WriteByte(std::get<bool>(value) ? kTrue : kFalse);
      return;
    case 2:
      stream->WriteByte(kInt32);
      stream->WriteInt32(std::get<int32_t>(value));
      return;
    case 3:
      stream->WriteByte(kInt64);
      stream->WriteInt64(std::get<int64_t>(value));
      return;
    case 4:
      stream->WriteByte(kFloat64);
      // At the start of a message the type byte is at 0, seven zero bytes follow, and the number
      // takes 8 to 15.
      stream->WriteAlignment(8);
      stream->WriteDouble(std::get<double>(value));
      return;
    case 5:
      WriteString(std::get<std::string>(value), stream);
      return;
    case 6: {
      const auto& list = std::get<std::vector<uint8_t>>(value);
      stream->WriteByte(kUInt8List);
      WriteSize(list.size(), stream);
      WriteTypedList(list, stream);
      return;
    }
    case 7: {
      const auto& list = std::get<std::vector<int32_t>>(value);
      stream->WriteByte(kInt32List);
      WriteSize(list.size(), stream);
      WriteTypedList(list, stream);
      return;
    }
    case 8: {
      const auto& list = std::get<std::vector<int64_t>>(value);
      stream->WriteByte(kInt64List);
      WriteSize(list.size(), stream);
      WriteTypedList(list, stream);
      return;
    }
    case 9: {
      const auto& list = std::get<std::vector<double>>(value);
      stream->WriteByte(kFloat64List);
      WriteSize(list.size(), stream);
      WriteTypedList(list, stream);
      return;
    }
    case 10: {
      const auto& list = std::get<EncodableList>(value);
      WriteListHeader(list.size(), stream);
      for (const EncodableValue& element : list) WriteValue(element, stream);
      return;
    }
    case 11: {
      const auto& map = std::get<EncodableMap>(value);
      WriteMapHeader(map.size(), stream);
      // Entries go out in the map's key order, each key directly before its value, as the reader
      // expects them.
      for (const auto& [key, element] : map) {
        WriteValue(key, stream);
        WriteValue(element, stream);
      }
      return;
    }
    case 12:  // custom value: only an extension knows how to write it
      // The null keeps the count right: an enclosing list or map has already announced its size,
      // and the reader will look for a value here.
      stream->WriteByte(kNull);
      std::fputs(
          "Unhandled custom type in StandardCodecSerializer::WriteValue. "
          "Custom types require codec extensions.\n",
          stderr);
      return;
    case 13: {
      const auto& list = std::get<std::vector<float>>(value);
      stream->WriteByte(kFloat32List);
      WriteSize(list.size(), stream);
      WriteTypedList(list, stream);
      return;
    }
  }
}

// Sizes below 254 are the byte itself; 254 announces two more bytes and 255 four, lowest first.
// The bytes 254, 44, 1 give 44 + 256 = 300.
size_t StandardCodecSerializer::ReadSize(ByteStreamReader* stream) const {
  uint8_t byte = stream->ReadByte();
  if (byte < 254) return byte;
  if (byte == 254) {
    // The zeros matter when the message ends here: ReadBytes then copies nothing and the size
    // comes out as 0.
    uint8_t bytes[2] = {};
    stream->ReadBytes(bytes, sizeof(bytes));
    return bytes[0] | (static_cast<size_t>(bytes[1]) << 8);
  }
  uint8_t bytes[4] = {};
  stream->ReadBytes(bytes, sizeof(bytes));
  // The casts widen each byte before it is shifted; as an int, a top byte of 128 or more would run
  // into the sign bit.
  return bytes[0] | (static_cast<size_t>(bytes[1]) << 8) |
         (static_cast<size_t>(bytes[2]) << 16) |
         (static_cast<size_t>(bytes[3]) << 24);
}

// Picks the shortest form. 253 is one byte, but 254 would be taken for the marker and becomes 254,
// 254, 0; 70000 becomes 255, 112, 17, 1, 0.
void StandardCodecSerializer::WriteSize(size_t size,
                                        ByteStreamWriter* stream) const {
  if (size < 254) {
    stream->WriteByte(static_cast<uint8_t>(size));
  } else if (size <= 0xffff) {
    stream->WriteByte(254);
    stream->WriteByte(static_cast<uint8_t>(size));
    stream->WriteByte(static_cast<uint8_t>(size >> 8));
  } else {
    stream->WriteByte(255);
    for (int shift = 0; shift < 32; shift += 8) {
      stream->WriteByte(static_cast<uint8_t>(size >> shift));
    }
  }
}

// The size counts bytes, not characters, and no terminator is written, so the text may contain
// zero bytes.
void StandardCodecSerializer::WriteString(std::string_view text,
                                          ByteStreamWriter* stream) const {
  stream->WriteByte(kString);
  WriteSize(text.size(), stream);
  stream->WriteBytes(reinterpret_cast<const uint8_t*>(text.data()),
                     text.size());
}

// The caller must follow this with exactly `size` values, since nothing on the wire marks the end
// of the list.
void StandardCodecSerializer::WriteListHeader(size_t size,
                                              ByteStreamWriter* stream) const {
  stream->WriteByte(kList);
  WriteSize(size, stream);
}

// `size` counts entries, so twice as many values must follow, key and value in turn.
void StandardCodecSerializer::WriteMapHeader(size_t size,
                                             ByteStreamWriter* stream) const {
  stream->WriteByte(kMap);
  WriteSize(size, stream);
}

}  // namespace flutter
