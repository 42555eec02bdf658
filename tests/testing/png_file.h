// PNG files of screenshots, written and read over zlib: an 8-bit RGB image,
// one IDAT chunk holding a zlib stream, every row with filter type 0
// (none), which is plenty for window contents with large flat areas.
//
// The reader is meant for the files written here (and for tests of them),
// not for PNG files in general: it rejects interlacing, palettes and
// filters other than 0.
//
// Plain functions without shared state; any thread.
#ifndef QUILLET_TESTS_TESTING_PNG_FILE_H_
#define QUILLET_TESTS_TESTING_PNG_FILE_H_

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quillet {
namespace testing {

// Pixels top row first, three bytes (red, green, blue) each.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // width * height * 3 bytes
};

// CRC-32 (ISO 3309, as PNG chunks use it) of `size` bytes.
uint32_t Crc32(const uint8_t* data, size_t size);
// Adler-32 (as zlib streams end with it) of `size` bytes.
uint32_t Adler32(const uint8_t* data, size_t size);

// A complete zlib stream holding `data`.
std::vector<uint8_t> ZlibCompress(const std::vector<uint8_t>& data);
// The data of a zlib stream; false with `error` set when the stream is
// malformed, cut short, or its checksum does not match.
bool ZlibDecompress(const std::vector<uint8_t>& stream,
                    std::vector<uint8_t>* data, std::string* error);

// The bytes of a PNG file of `image`.
std::vector<uint8_t> EncodePng(const RgbImage& image);
// Reads a PNG file as written by EncodePng; false with `error` set when it
// is not one.
bool DecodePng(const std::vector<uint8_t>& file, RgbImage* image,
               std::string* error);

// Writes EncodePng(image) to `path`, replacing any file there; false with
// `error` set when the file cannot be written.
bool WritePngFile(const std::filesystem::path& path, const RgbImage& image,
                  std::string* error);

}  // namespace testing
}  // namespace quillet

#endif  // QUILLET_TESTS_TESTING_PNG_FILE_H_
