/*
 * Converts between bytes and hexadecimal text; both directions put the high four bits in the first
 * digit, so decoding encoded text restores the bytes.
 */
#include "dart_app/hex.h"

namespace quillet {
namespace dart_app {

namespace {

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string HexEncode(const uint8_t* bytes, size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(size * 2);
  for (size_t i = 0; i < size; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0x0F];
  }
  return text;
}

bool HexDecode(std::string_view text, std::vector<uint8_t>* bytes) {
  bytes->clear();
  if (text.size() % 2 != 0) return false;
  bytes->reserve(text.size() / 2);
  for (size_t i = 0; i < text.size(); i += 2) {
    const int high = DigitValue(text[i]);
    const int low = DigitValue(text[i + 1]);
    // DigitValue gives -1 for a non-digit, so one sign test per digit is enough.
    if (high < 0 || low < 0) return false;
    // "4f" gives 4 and 15, so 4 << 4 | 15 is 79.
    bytes->push_back(static_cast<uint8_t>(high << 4 | low));
  }
  return true;
}

}  // namespace dart_app
}  // namespace quillet
