// The native half of the platform helpers: UTF-8 conversion to and from
// wide strings that hold one code point per element (wchar_t has 32 bits
// here), over the one UTF-8 decoder (base/utf8.h). The conversions keep the
// Windows build's policies: the lossy forms put U+FFFD in place of each bad
// sequence, the strict form refuses.
#include <cstdint>
#include <optional>
#include <string>

#include "base/platform_util.h"
#include "base/utf8.h"

namespace firebase {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(char32_t code_point, std::string* out) {
  if (code_point < 0x80) {
    out->push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (code_point >> 6)));
    out->push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else if (code_point < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (code_point >> 12)));
    out->push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (code_point >> 18)));
    out->push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
}

}  // namespace

std::wstring Utf8ToNative(const std::string& input) {
  std::wstring output;
  output.reserve(input.size());
  for (size_t pos = 0; pos < input.size();) {
    output.push_back(static_cast<wchar_t>(
        quillet::DecodeUtf8Sequence(input, &pos).value_or(kReplacement)));
  }
  return output;
}

std::optional<std::wstring> Utf8ToNativeStrict(const std::string& input) {
  std::wstring output;
  output.reserve(input.size());
  for (size_t pos = 0; pos < input.size();) {
    const std::optional<char32_t> code_point =
        quillet::DecodeUtf8Sequence(input, &pos);
    if (!code_point) return std::nullopt;
    output.push_back(static_cast<wchar_t>(*code_point));
  }
  return output;
}

std::string NativeToUtf8(const wchar_t* input, size_t length,
                         std::string* /*out_error*/) {
  // Lossy conversion never fails here: surrogates (which a string of code
  // points holds only unpaired) and values beyond U+10FFFF are substituted.
  std::string output;
  if (input == nullptr) return output;
  output.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    const uint32_t value = static_cast<uint32_t>(input[i]);
    const bool valid = value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
    AppendUtf8(valid ? static_cast<char32_t>(value) : kReplacement, &output);
  }
  return output;
}

}  // namespace firebase
