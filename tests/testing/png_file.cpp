#include "tests/testing/png_file.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <string_view>

#include "base/testing/files.h"

namespace quillet {
namespace testing {
namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P',  'N',  'G',
                                      0x0D, 0x0A, 0x1A, 0x0A};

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

// One of zlib's running checksums (crc32, adler32) over `size` bytes, fed
// at most UINT_MAX bytes a call, as zlib takes them.
uint32_t Checksum(uLong (*update)(uLong, const Bytef*, uInt),
                  const uint8_t* data, size_t size) {
  uLong value = update(0, Z_NULL, 0);
  while (size > 0) {
    const uInt chunk = static_cast<uInt>(std::min<size_t>(size, UINT_MAX));
    value = update(value, data, chunk);
    data += chunk;
    size -= chunk;
  }
  return static_cast<uint32_t>(value);
}

}  // namespace

uint32_t Crc32(const uint8_t* data, size_t size) {
  return Checksum(&crc32, data, size);
}

uint32_t Adler32(const uint8_t* data, size_t size) {
  return Checksum(&adler32, data, size);
}

std::vector<uint8_t> ZlibCompress(const std::vector<uint8_t>& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::vector<uint8_t> stream(size);
  if (compress2(stream.data(), &size, data.data(),
                static_cast<uLong>(data.size()), Z_BEST_SPEED) != Z_OK) {
    return std::vector<uint8_t>();
  }
  stream.resize(size);
  return stream;
}

bool ZlibDecompress(const std::vector<uint8_t>& stream,
                    std::vector<uint8_t>* data, std::string* error) {
  data->clear();
  z_stream inflater = {};
  if (inflateInit(&inflater) != Z_OK) {
    *error = "zlib cannot start inflating";
    return false;
  }
  inflater.next_in = const_cast<Bytef*>(stream.data());
  inflater.avail_in = static_cast<uInt>(stream.size());
  int result = Z_OK;
  uint8_t chunk[1 << 16];
  while (result == Z_OK) {
    inflater.next_out = chunk;
    inflater.avail_out = sizeof(chunk);
    result = inflate(&inflater, Z_NO_FLUSH);
    data->insert(data->end(), chunk,
                 chunk + (sizeof(chunk) - inflater.avail_out));
    // No input left and no output made: the stream is cut short.
    if (result == Z_OK && inflater.avail_in == 0 &&
        inflater.avail_out == sizeof(chunk)) {
      result = Z_BUF_ERROR;
    }
  }
  inflateEnd(&inflater);
  if (result != Z_STREAM_END) {
    *error = std::string("malformed zlib stream: ") +
             (inflater.msg != nullptr ? inflater.msg : "cut short");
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
