#include "base/utf8.h"

#include <cstddef>

namespace firebase {

bool IsValidUtf8(std::string_view text) {
  const size_t size = text.size();
  size_t i = 0;
  while (i < size) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // The continuation bytes after `lead` and the range of the first one,
    // which is where overlong forms, surrogates and code points above
    // U+10FFFF are told apart (the others are always 80 to BF).
    size_t continuation_count;
    unsigned char first_min = 0x80;
    unsigned char first_max = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      continuation_count = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      continuation_count = 2;
      if (lead == 0xE0) first_min = 0xA0;  // overlong below U+0800
      if (lead == 0xED) first_max = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      continuation_count = 3;
      if (lead == 0xF0) first_min = 0x90;  // overlong below U+10000
      if (lead == 0xF4) first_max = 0x8F;  // above U+10FFFF
    } else {
      // 80 to BF: stray continuation; C0, C1: overlong; F5 to FF: unused.
      return false;
    }
    if (size - i - 1 < continuation_count) return false;
    for (size_t k = 1; k <= continuation_count; ++k) {
      const unsigned char byte = static_cast<unsigned char>(text[i + k]);
      const unsigned char min = k == 1 ? first_min : 0x80;
      const unsigned char max = k == 1 ? first_max : 0xBF;
      if (byte < min || byte > max) return false;
    }
    i += 1 + continuation_count;
  }
  return true;
}

}  // namespace firebase
