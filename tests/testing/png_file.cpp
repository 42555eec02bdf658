#include "tests/testing/png_file.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "base/testing/files.h"

namespace quillet {
namespace testing {
namespace {

// Deflate's length and distance codes (RFC 1951, 3.2.5): the smallest value
// of each code and the number of extra bits that follow it.
constexpr uint16_t kLengthBase[29] = {
    3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
    31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtraBits[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1,
                                          1, 1, 2, 2, 2, 2, 3, 3, 3, 3,
                                          4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistanceBase[30] = {
    1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
    33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtraBits[30] = {
    0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

constexpr int kEndOfBlock = 256;
constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 258;
constexpr int kWindowSize = 32768;
constexpr int kHashBits = 15;
// Candidates looked at per position: enough for screen contents, and it
// bounds the time spent on long runs of one colour.
constexpr int kMaxChain = 32;

constexpr uint8_t kPngSignature[8] = {0x89, 'P',  'N',  'G',
                                      0x0D, 0x0A, 0x1A, 0x0A};

// Writes bits into bytes, least significant bit first, as deflate packs
// them.
class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>* out) : out_(out) {}

  // The `count` low bits of `bits`, lowest first (header fields and extra
  // bits).
  void Put(uint32_t bits, int count) {
    buffer_ |= static_cast<uint64_t>(bits) << filled_;
    filled_ += count;
    while (filled_ >= 8) {
      out_->push_back(static_cast<uint8_t>(buffer_ & 0xFF));
      buffer_ >>= 8;
      filled_ -= 8;
    }
  }

  // A Huffman code of `length` bits, most significant bit first.
  void PutCode(uint32_t code, int length) {
    uint32_t reversed = 0;
    for (int i = 0; i < length; ++i) {
      reversed = (reversed << 1) | (code & 1);
      code >>= 1;
    }
    Put(reversed, length);
  }

  void Flush() {
    if (filled_ > 0) out_->push_back(static_cast<uint8_t>(buffer_ & 0xFF));
    buffer_ = 0;
    filled_ = 0;
  }

 private:
  std::vector<uint8_t>* out_;
  uint64_t buffer_ = 0;
  int filled_ = 0;
};

// A literal byte, the end of block or a length code, in the fixed Huffman
// code (RFC 1951, 3.2.6).
void PutFixedSymbol(BitWriter* writer, int symbol) {
  if (symbol < 144) {
    writer->PutCode(0x30 + symbol, 8);
  } else if (symbol < 256) {
    writer->PutCode(0x190 + (symbol - 144), 9);
  } else if (symbol < 280) {
    writer->PutCode(symbol - 256, 7);
  } else {
    writer->PutCode(0xC0 + (symbol - 280), 8);
  }
}

void PutMatch(BitWriter* writer, int length, int distance) {
  int length_code = 28;
  while (kLengthBase[length_code] > length) --length_code;
  PutFixedSymbol(writer, 257 + length_code);
  writer->Put(length - kLengthBase[length_code], kLengthExtraBits[length_code]);
  int distance_code = 29;
  while (kDistanceBase[distance_code] > distance) --distance_code;
  writer->PutCode(distance_code, 5);
  writer->Put(distance - kDistanceBase[distance_code],
              kDistanceExtraBits[distance_code]);
}

uint32_t Hash3(const uint8_t* bytes) {
  const uint32_t key = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16);
  return (key * 2654435761u) >> (32 - kHashBits);
}

// One final fixed-Huffman block holding `data`, with greedy matches found
// through hash chains.
void Deflate(const std::vector<uint8_t>& data, BitWriter* writer) {
  writer->Put(1, 1);  // BFINAL
  writer->Put(1, 2);  // BTYPE 01: fixed Huffman codes
  const int64_t size = static_cast<int64_t>(data.size());
  std::vector<int64_t> head(size_t{1} << kHashBits, -1);
  std::vector<int64_t> previous(kWindowSize, -1);
  auto insert = [&](int64_t position) {
    if (position + kMinMatch > size) return;
    const uint32_t hash = Hash3(&data[position]);
    previous[position & (kWindowSize - 1)] = head[hash];
    head[hash] = position;
  };
  int64_t position = 0;
  while (position < size) {
    int best_length = 0;
    int best_distance = 0;
    if (position + kMinMatch <= size) {
      const int max_length =
          static_cast<int>(std::min<int64_t>(kMaxMatch, size - position));
      int64_t candidate = head[Hash3(&data[position])];
      for (int chain = 0; candidate >= 0 && chain < kMaxChain; ++chain) {
        const int64_t distance = position - candidate;
        if (distance > kWindowSize) break;
        int length = 0;
        while (length < max_length &&
               data[candidate + length] == data[position + length]) {
          ++length;
        }
        if (length > best_length) {
          best_length = length;
          best_distance = static_cast<int>(distance);
          if (length == max_length) break;
        }
        const int64_t next = previous[candidate & (kWindowSize - 1)];
        if (next >= candidate) break;  // overwritten: outside the window
        candidate = next;
      }
    }
    if (best_length >= kMinMatch) {
      PutMatch(writer, best_length, best_distance);
      for (int i = 0; i < best_length; ++i) insert(position + i);
      position += best_length;
    } else {
      PutFixedSymbol(writer, data[position]);
      insert(position);
      ++position;
    }
  }
  PutFixedSymbol(writer, kEndOfBlock);
}

// Reads bits from bytes, least significant bit first.
class BitReader {
 public:
  explicit BitReader(const std::vector<uint8_t>& data, size_t start)
      : data_(data), byte_(start) {}

  bool Get(int count, uint32_t* value) {
    uint32_t result = 0;
    for (int i = 0; i < count; ++i) {
      if (byte_ >= data_.size()) return false;
      result |= static_cast<uint32_t>((data_[byte_] >> bit_) & 1) << i;
      if (++bit_ == 8) {
        bit_ = 0;
        ++byte_;
      }
    }
    *value = result;
    return true;
  }

  // One more bit of a Huffman code, most significant bit first.
  bool Extend(uint32_t* code) {
    uint32_t bit = 0;
    if (!Get(1, &bit)) return false;
    *code = (*code << 1) | bit;
    return true;
  }

  void AlignToByte() {
    if (bit_ != 0) {
      bit_ = 0;
      ++byte_;
    }
  }

  size_t byte_position() const { return byte_; }
  void Skip(size_t bytes) { byte_ += bytes; }

 private:
  const std::vector<uint8_t>& data_;
  size_t byte_;
  int bit_ = 0;
};

// A symbol of the fixed literal/length code, or -1.
int ReadFixedSymbol(BitReader* reader) {
  uint32_t code = 0;
  for (int i = 0; i < 7; ++i) {
    if (!reader->Extend(&code)) return -1;
  }
  if (code <= 23) return 256 + static_cast<int>(code);
  if (!reader->Extend(&code)) return -1;
  if (code >= 0x30 && code <= 0xBF) return static_cast<int>(code - 0x30);
  if (code >= 0xC0 && code <= 0xC7) return 280 + static_cast<int>(code - 0xC0);
  if (!reader->Extend(&code)) return -1;
  if (code >= 0x190 && code <= 0x1FF)
    return 144 + static_cast<int>(code - 0x190);
  return -1;
}

bool InflateFixedBlock(BitReader* reader, std::vector<uint8_t>* out,
                       std::string* error) {
  for (;;) {
    const int symbol = ReadFixedSymbol(reader);
    if (symbol < 0 || symbol > 285) {
      *error = "bad literal/length code";
      return false;
    }
    if (symbol < 256) {
      out->push_back(static_cast<uint8_t>(symbol));
      continue;
    }
    if (symbol == kEndOfBlock) return true;
    const int length_code = symbol - 257;
    uint32_t extra = 0;
    if (!reader->Get(kLengthExtraBits[length_code], &extra)) {
      *error = "stream ends inside a length";
      return false;
    }
    const size_t length = kLengthBase[length_code] + extra;
    uint32_t distance_code = 0;
    for (int i = 0; i < 5; ++i) {
      if (!reader->Extend(&distance_code)) {
        *error = "stream ends inside a distance";
        return false;
      }
    }
    if (distance_code >= 30 ||
        !reader->Get(kDistanceExtraBits[distance_code], &extra)) {
      *error = "bad distance code";
      return false;
    }
    const size_t distance = kDistanceBase[distance_code] + extra;
    if (distance > out->size()) {
      *error = "distance reaches before the start";
      return false;
    }
    // Byte by byte: a match may overlap what it produces.
    const size_t from = out->size() - distance;
    for (size_t i = 0; i < length; ++i) out->push_back((*out)[from + i]);
  }
}

void PutBigEndian32(uint32_t value, std::vector<uint8_t>* out) {
  out->push_back(static_cast<uint8_t>(value >> 24));
  out->push_back(static_cast<uint8_t>(value >> 16));
  out->push_back(static_cast<uint8_t>(value >> 8));
  out->push_back(static_cast<uint8_t>(value));
}

uint32_t GetBigEndian32(const uint8_t* bytes) {
  return (static_cast<uint32_t>(bytes[0]) << 24) |
         (static_cast<uint32_t>(bytes[1]) << 16) |
         (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3];
}

void PutChunk(const char type[4], const std::vector<uint8_t>& data,
              std::vector<uint8_t>* out) {
  PutBigEndian32(static_cast<uint32_t>(data.size()), out);
  const size_t type_start = out->size();
  out->insert(out->end(), type, type + 4);
  out->insert(out->end(), data.begin(), data.end());
  PutBigEndian32(Crc32(out->data() + type_start, 4 + data.size()), out);
}

}  // namespace

uint32_t Crc32(const uint8_t* data, size_t size) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> entries{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      entries[n] = c;
    }
    return entries;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  }
  return crc ^ 0xFFFFFFFFu;
}

uint32_t Adler32(const uint8_t* data, size_t size) {
  constexpr uint32_t kModulus = 65521;
  uint32_t a = 1;
  uint32_t b = 0;
  for (size_t i = 0; i < size; ++i) {
    a = (a + data[i]) % kModulus;
    b = (b + a) % kModulus;
  }
  return (b << 16) | a;
}

std::vector<uint8_t> ZlibCompress(const std::vector<uint8_t>& data) {
  // CMF 0x78: deflate with a 32 KiB window; FLG 0x01 makes the pair a
  // multiple of 31, no preset dictionary, fastest-level hint.
  std::vector<uint8_t> stream = {0x78, 0x01};
  BitWriter writer(&stream);
  Deflate(data, &writer);
  writer.Flush();
  PutBigEndian32(Adler32(data.data(), data.size()), &stream);
  return stream;
}

bool ZlibDecompress(const std::vector<uint8_t>& stream,
                    std::vector<uint8_t>* data, std::string* error) {
  data->clear();
  if (stream.size() < 6 || (stream[0] & 0x0F) != 8 ||
      ((stream[0] << 8) | stream[1]) % 31 != 0 || (stream[1] & 0x20) != 0) {
    *error = "not a zlib stream of deflate data";
    return false;
  }
  BitReader reader(stream, 2);
  uint32_t final_block = 0;
  do {
    uint32_t type = 0;
    if (!reader.Get(1, &final_block) || !reader.Get(2, &type)) {
      *error = "stream ends before a block header";
      return false;
    }
    if (type == 0) {
      reader.AlignToByte();
      const size_t at = reader.byte_position();
      if (at + 4 > stream.size()) {
        *error = "stream ends inside a stored block header";
        return false;
      }
      const uint32_t length = stream[at] | (stream[at + 1] << 8);
      const uint32_t complement = stream[at + 2] | (stream[at + 3] << 8);
      if ((length ^ 0xFFFF) != complement || at + 4 + length > stream.size()) {
        *error = "bad stored block";
        return false;
      }
      data->insert(data->end(), stream.begin() + at + 4,
                   stream.begin() + at + 4 + length);
      reader.Skip(4 + length);
    } else if (type == 1) {
      if (!InflateFixedBlock(&reader, data, error)) return false;
    } else {
      *error = "block type " + std::to_string(type) + " is not read here";
      return false;
    }
  } while (!final_block);
  reader.AlignToByte();
  const size_t at = reader.byte_position();
  if (at + 4 > stream.size()) {
    *error = "stream ends before its checksum";
    return false;
  }
  if (GetBigEndian32(&stream[at]) != Adler32(data->data(), data->size())) {
    *error = "Adler-32 checksum mismatch";
    return false;
  }
  return true;
}

std::vector<uint8_t> EncodePng(const RgbImage& image) {
  const size_t row_size = static_cast<size_t>(image.width) * 3;
  std::vector<uint8_t> rows;
  rows.reserve((row_size + 1) * image.height);
  for (int y = 0; y < image.height; ++y) {
    rows.push_back(0);  // filter type 0: the row as it is
    const auto row = image.rgb.begin() + y * row_size;
    rows.insert(rows.end(), row, row + row_size);
  }

  std::vector<uint8_t> header;
  PutBigEndian32(static_cast<uint32_t>(image.width), &header);
  PutBigEndian32(static_cast<uint32_t>(image.height), &header);
  // Bit depth 8, colour type 2 (RGB), deflate, filter method 0, no
  // interlacing.
  header.insert(header.end(), {8, 2, 0, 0, 0});

  std::vector<uint8_t> file(std::begin(kPngSignature), std::end(kPngSignature));
  PutChunk("IHDR", header, &file);
  PutChunk("IDAT", ZlibCompress(rows), &file);
  PutChunk("IEND", {}, &file);
  return file;
}

bool DecodePng(const std::vector<uint8_t>& file, RgbImage* image,
               std::string* error) {
  if (file.size() < sizeof(kPngSignature) ||
      !std::equal(std::begin(kPngSignature), std::end(kPngSignature),
                  file.begin())) {
    *error = "no PNG signature";
    return false;
  }
  size_t at = sizeof(kPngSignature);
  bool have_header = false;
  bool ended = false;
  std::vector<uint8_t> compressed;
  while (!ended) {
    if (at + 12 > file.size()) {
      *error = "file ends inside a chunk";
      return false;
    }
    const uint32_t length = GetBigEndian32(&file[at]);
    if (length > file.size() - at - 12) {
      *error = "chunk longer than the file";
      return false;
    }
    const std::string type(file.begin() + at + 4, file.begin() + at + 8);
    const uint8_t* data = &file[at + 8];
    if (GetBigEndian32(data + length) != Crc32(&file[at + 4], 4 + length)) {
      *error = "CRC mismatch in chunk " + type;
      return false;
    }
    if (type == "IHDR") {
      if (length != 13 || data[8] != 8 || data[9] != 2 || data[10] != 0 ||
          data[11] != 0 || data[12] != 0) {
        *error = "not an 8-bit RGB image without interlacing";
        return false;
      }
      image->width = static_cast<int>(GetBigEndian32(data));
      image->height = static_cast<int>(GetBigEndian32(data + 4));
      have_header = true;
    } else if (type == "IDAT") {
      compressed.insert(compressed.end(), data, data + length);
    } else if (type == "IEND") {
      ended = true;
    }
    at += 12 + length;
  }
  if (!have_header || image->width <= 0 || image->height <= 0) {
    *error = "no image header";
    return false;
  }
  std::vector<uint8_t> rows;
  if (!ZlibDecompress(compressed, &rows, error)) return false;
  const size_t row_size = static_cast<size_t>(image->width) * 3;
  if (rows.size() != (row_size + 1) * image->height) {
    *error = "image data of the wrong size";
    return false;
  }
  image->rgb.clear();
  image->rgb.reserve(row_size * image->height);
  for (int y = 0; y < image->height; ++y) {
    const auto row = rows.begin() + y * (row_size + 1);
    if (*row != 0) {
      *error = "row filter other than 0";
      return false;
    }
    image->rgb.insert(image->rgb.end(), row + 1, row + 1 + row_size);
  }
  return true;
}

bool WritePngFile(const std::filesystem::path& path, const RgbImage& image,
                  std::string* error) {
  const std::vector<uint8_t> bytes = EncodePng(image);
  if (!quillet::testing::WriteFileBytes(
          path, std::string_view(reinterpret_cast<const char*>(bytes.data()),
                                 bytes.size()))) {
    *error = "cannot write " + quillet::testing::PathToUtf8(path);
    return false;
  }
  return true;
}

}  // namespace testing
}  // namespace quillet
