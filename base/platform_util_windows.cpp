// The Windows half of the platform helpers: the text conversions over
// base/win/utf16.
#include <windows.h>

#include <string>

#include "base/platform_util.h"
#include "base/win/utf16.h"

namespace firebase {
namespace {

void SetError(std::string* out_error, const std::string& message) {
  if (out_error != nullptr) *out_error = message;
}

}  // namespace

std::wstring Utf8ToNative(const std::string& input) {
  return quillet::win::Utf8ToUtf16Lossy(input);
}

std::optional<std::wstring> Utf8ToNativeStrict(const std::string& input) {
  return quillet::win::Utf8ToUtf16Strict(input);
}

std::string NativeToUtf8(const wchar_t* input, size_t length,
                         std::string* out_error) {
  if (input == nullptr || length == 0) return std::string();
  std::string output =
      quillet::win::Utf16ToUtf8Lossy(std::wstring_view(input, length));
  // Lossy conversion of non-empty input fails only for input over INT_MAX
  // units or a system failure; the last-error code says which.
  if (output.empty()) {
    SetError(out_error,
             "NativeToUtf8 failed with code " + std::to_string(GetLastError()));
  }
  return output;
}

}  // namespace firebase
