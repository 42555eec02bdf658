// The Windows half of the platform helpers: the text conversions, over the
// system's (base/win/utf16 for UTF-8 to UTF-16).
#include <windows.h>

#include <atomic>
#include <climits>
#include <string>

#include "base/platform_util.h"
#include "base/win/utf16.h"

namespace firebase {
namespace {

void SetError(std::string* out_error, const std::string& message) {
  if (out_error != nullptr) *out_error = message;
}

int SystemWideToMultiByte(unsigned int code_page, unsigned long flags,
                          const wchar_t* input, int input_length, char* output,
                          int output_size, const char* default_char,
                          int* used_default) {
  return ::WideCharToMultiByte(code_page, flags, input, input_length, output,
                               output_size, default_char, used_default);
}

// What NativeToUtf8 calls; only tests put another function here.
std::atomic<internal::WideToMultiByteFunction> g_wide_to_multi_byte{
    &SystemWideToMultiByte};

}  // namespace

namespace internal {

WideToMultiByteFunction SetWideToMultiByteForTesting(
    WideToMultiByteFunction function) {
  const WideToMultiByteFunction previous = g_wide_to_multi_byte.exchange(
      function != nullptr ? function : &SystemWideToMultiByte);
  return previous == &SystemWideToMultiByte ? nullptr : previous;
}

}  // namespace internal

std::wstring Utf8ToNative(const std::string& input) {
  return quillet::win::Utf8ToUtf16Lossy(input);
}

std::optional<std::wstring> Utf8ToNativeStrict(const std::string& input) {
  return quillet::win::Utf8ToUtf16Strict(input);
}

std::string NativeToUtf8(const wchar_t* input, size_t length,
                         std::string* out_error) {
  if (input == nullptr || length == 0) return std::string();
  const internal::WideToMultiByteFunction convert = g_wide_to_multi_byte;
  // Flags 0 and no default character: what cannot be converted is
  // substituted, so in practice only input over INT_MAX units or a system
  // failure ends here.
  int size = 0;
  if (length > static_cast<size_t>(INT_MAX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
  } else {
    size = convert(CP_UTF8, 0, input, static_cast<int>(length), nullptr, 0,
                   nullptr, nullptr);
  }
  if (size <= 0) {
    SetError(out_error,
             "NativeToUtf8 failed with code " + std::to_string(GetLastError()));
    return std::string();
  }
  // One byte more than asked for, which must stay 0: a conversion that
  // writes past the length it was given is caught, not trusted.
  std::string output(static_cast<size_t>(size) + 1, '\0');
  const int count = convert(CP_UTF8, 0, input, static_cast<int>(length),
                            &output[0], size, nullptr, nullptr);
  if (count <= 0 || count > size || output[static_cast<size_t>(size)] != '\0') {
    SetError(out_error, "NativeToUtf8 failed: WideCharToMultiByte returned " +
                            std::to_string(count));
    return std::string();
  }
  output.resize(static_cast<size_t>(count));
  return output;
}

}  // namespace firebase
