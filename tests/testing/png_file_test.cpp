// The screenshot tool's PNG writer: checksums against published values, the
// exact bytes of a tiny image, and round trips through the reader.
#include "tests/testing/png_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace quillet {
namespace testing {
namespace {

const uint8_t* Bytes(const char* text) {
  return reinterpret_cast<const uint8_t*>(text);
}

// The last check covers empty input: Adler-32 starts with its low sum at 1 and its high sum at 0,
// so no bytes give 1, and the null pointer must not be read.
TEST(PngFileTest, ChecksumsMatchPublishedValues) {
  // Every PNG file ends with the IEND chunk's CRC AE 42 60 82.
  EXPECT_EQ(Crc32(Bytes("IEND"), 4), 0xAE426082u);
  EXPECT_EQ(Crc32(Bytes("123456789"), 9), 0xCBF43926u);
  // The low half is 1 plus the sum of the nine characters, 1 + 919 = 920 = 0x398; the high half
  // adds up the running sums.
  EXPECT_EQ(Adler32(Bytes("Wikipedia"), 9), 0x11E60398u);
  EXPECT_EQ(Adler32(nullptr, 0), 1u);
}

TEST(PngFileTest, OnePixelImageHasTheExpectedChunks) {
  RgbImage image;
  image.width = 1;
  image.height = 1;
  image.rgb = {0x19, 0x76, 0xD2};
  const std::vector<uint8_t> file = EncodePng(image);
  // The length field, 13, counts the header's data alone, while the CRC covers the type and the
  // data but not the length. Together that makes 8 + 4 + 4 + 13 + 4 = 33 bytes.
  const std::vector<uint8_t> start = {
      0x89, 'P',  'N',  'G', 0x0D, 0x0A, 0x1A, 0x0A,              // signature
      0,    0,    0,    13,  'I',  'H',  'D',  'R',  0, 0, 0, 1,  // width 1
      0,    0,    0,    1,   8,    2,    0,    0,    0,  // height 1, 8-bit RGB
      0x90, 0x77, 0x53, 0xDE};                           // CRC of the header
  // ASSERT rather than EXPECT: with a shorter file, the iterator range below would run past its
  // end.
  ASSERT_GE(file.size(), start.size());
  EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + start.size()),
            start);
  const std::vector<uint8_t> end = {0,   0,   0,    0,    'I',  'E',
                                    'N', 'D', 0xAE, 0x42, 0x60, 0x82};
  EXPECT_EQ(std::vector<uint8_t>(file.end() - end.size(), file.end()), end);
}

TEST(PngFileTest, ImagesRoundTripAndFlatAreasCompress) {
  RgbImage image;
  image.width = 301;
  image.height = 157;
  image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
  // A fixed seed gives the same pixels on every run, so a failure can be repeated. The unsigned
  // arithmetic wraps modulo 2^32, and bits 16 to 23 are used because the lowest bits of such a
  // generator repeat after short periods.
  uint32_t noise = 12345;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      uint8_t* pixel =
          &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
      // 40 rows of 301 * 3 = 903 bytes give the compressor long matches; the other 117 rows give
      // it mostly literals, so one image takes both paths.
      if (y < 40) {  // a flat bar
        pixel[0] = 0x19;
        pixel[1] = 0x76;
        pixel[2] = 0xD2;
      } else {  // noise that repeats nowhere
        for (int c = 0; c < 3; ++c) {
          noise = noise * 1103515245u + 12345u;
          pixel[c] = static_cast<uint8_t>(noise >> 16);
        }
      }
    }
  }
  const std::vector<uint8_t> file = EncodePng(image);
  RgbImage decoded;
  std::string error;
  ASSERT_TRUE(DecodePng(file, &decoded, &error)) << error;
  EXPECT_EQ(decoded.width, image.width);
  EXPECT_EQ(decoded.height, image.height);
  EXPECT_EQ(decoded.rgb, image.rgb);

  const std::vector<uint8_t> flat(1 << 20, 0xFA);
  const std::vector<uint8_t> stream = ZlibCompress(flat);
  // The bound is 1048576 / 100 = 10485 bytes. One deflate match covers at most 258 bytes, so about
  // 4065 matches are needed; at 13 bits each in fixed codes that is roughly 6600 bytes.
  EXPECT_LT(stream.size(), flat.size() / 100);
  std::vector<uint8_t> inflated;
  ASSERT_TRUE(ZlibDecompress(stream, &inflated, &error)) << error;
  EXPECT_EQ(inflated, flat);
}

TEST(PngFileTest, ReaderRejectsDamagedFiles) {
  RgbImage image;
  image.width = 2;
  image.height = 2;
  image.rgb = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const std::vector<uint8_t> file = EncodePng(image);
  std::string error;
  RgbImage decoded;
  // Flipping one bit in each position in turn reaches the signature and every chunk's length,
  // type, data and CRC, so the reader has to check all of them. The trace names the position that
  // slipped through.
  for (size_t i = 0; i < file.size(); ++i) {
    std::vector<uint8_t> damaged = file;
    damaged[i] ^= 0x01;
    SCOPED_TRACE("byte " + std::to_string(i));
    EXPECT_FALSE(DecodePng(damaged, &decoded, &error));
  }
  // Only the last byte of the closing CRC is gone; the image data is still complete, and the file
  // must be refused all the same.
  const std::vector<uint8_t> truncated(file.begin(), file.end() - 1);
  EXPECT_FALSE(DecodePng(truncated, &decoded, &error));
}

}  // namespace
}  // namespace testing
}  // namespace quillet
