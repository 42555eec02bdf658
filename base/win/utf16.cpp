#include "base/win/utf16.h"

#include <windows.h>

#include <climits>

namespace quillet {
namespace win {
namespace {

// MultiByteToWideChar with `flags`; nullopt when the system refuses, with
// the reason in the last-error code.
std::optional<std::wstring> ToUtf16(std::string_view utf8, DWORD flags) {
  if (utf8.empty()) return std::wstring();
  if (utf8.size() > static_cast<size_t>(INT_MAX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  const int input_length = static_cast<int>(utf8.size());
  const int length = MultiByteToWideChar(CP_UTF8, flags, utf8.data(),
                                         input_length, nullptr, 0);
  if (length <= 0) return std::nullopt;
  std::wstring output(static_cast<size_t>(length), L'\0');
  const int written = MultiByteToWideChar(CP_UTF8, flags, utf8.data(),
                                          input_length, output.data(), length);
  if (written != length) {
    // A second pass that disagrees with the first sets no error of its own.
    if (written > 0) SetLastError(ERROR_INVALID_DATA);
    return std::nullopt;
  }
  return output;
}

// WideCharToMultiByte with `flags`; nullopt when the system refuses, with
// the reason in the last-error code.
std::optional<std::string> ToUtf8(std::wstring_view utf16, DWORD flags) {
  if (utf16.empty()) return std::string();
  if (utf16.size() > static_cast<size_t>(INT_MAX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  const int input_length = static_cast<int>(utf16.size());
  const int length = WideCharToMultiByte(
      CP_UTF8, flags, utf16.data(), input_length, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return std::nullopt;
  std::string output(static_cast<size_t>(length), '\0');
  const int written =
      WideCharToMultiByte(CP_UTF8, flags, utf16.data(), input_length,
                          output.data(), length, nullptr, nullptr);
  if (written != length) {
    if (written > 0) SetLastError(ERROR_INVALID_DATA);
    return std::nullopt;
  }
  return output;
}

}  // namespace

std::optional<std::wstring> Utf8ToUtf16Strict(std::string_view utf8) {
  return ToUtf16(utf8, MB_ERR_INVALID_CHARS);
}

std::wstring Utf8ToUtf16Lossy(std::string_view utf8) {
  return ToUtf16(utf8, 0).value_or(std::wstring());
}

std::optional<std::string> Utf16ToUtf8Strict(std::wstring_view utf16) {
  return ToUtf8(utf16, WC_ERR_INVALID_CHARS);
}

std::string Utf16ToUtf8Lossy(std::wstring_view utf16) {
  return ToUtf8(utf16, 0).value_or(std::string());
}

}  // namespace win
}  // namespace quillet
