#include "base/utf8.h"

namespace quillet {

std::optional<char32_t> DecodeUtf8Sequence(std::string_view text, size_t* pos) {
  const unsigned char lead = static_cast<unsigned char>(text[*pos]);
  ++*pos;
  if (lead < 0x80) return lead;
  // The continuation bytes after `lead` and the range of the first one,
  // which is where overlong forms, surrogates and code points above
  // U+10FFFF are told apart (the others are always 80 to BF).
  int continuation_count;
  char32_t code_point;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    continuation_count = 1;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    continuation_count = 2;
    code_point = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // overlong below U+0800
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    continuation_count = 3;
    code_point = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // overlong below U+10000
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    // 80 to BF: stray continuation; C0, C1: overlong; F5 to FF: unused.
    return std::nullopt;
  }
  for (int i = 0; i < continuation_count; ++i) {
    if (*pos >= text.size()) return std::nullopt;
    const unsigned char byte = static_cast<unsigned char>(text[*pos]);
    if (byte < low || byte > high) return std::nullopt;
    code_point = (code_point << 6) | (byte & 0x3F);
    ++*pos;
    low = 0x80;
    high = 0xBF;
  }
  return code_point;
}

bool IsValidUtf8(std::string_view text) {
  for (size_t pos = 0; pos < text.size();) {
    if (!DecodeUtf8Sequence(text, &pos)) return false;
  }
  return true;
}

}  // namespace quillet
