// UTF-8 <-> UTF-16 conversion for Windows calls: the one place where the
// project's UTF-8 text meets the wide strings of the Windows API.
//
// Each conversion comes in two policies, and its name says which:
//   ...Strict: refuses input that is not valid in its encoding (a bad UTF-8
//              byte sequence, an unpaired surrogate) and returns nothing;
//   ...Lossy:  substitutes U+FFFD for every such sequence, never fails on
//              content (only on input too long for the system, > INT_MAX).
// Empty input converts to empty output under both. On failure the thread's
// last-error code says why (ERROR_NO_UNICODE_TRANSLATION for content a
// Strict conversion refuses, ERROR_INVALID_PARAMETER for input over INT_MAX
// units). Stateless; any thread. (The heartbeat's NativeToUtf8, in
// base/platform_util_windows.cpp, converts on its own: its error texts tell
// the system's counts, which these functions do not report.)
#ifndef QUILLET_BASE_WIN_UTF16_H_
#define QUILLET_BASE_WIN_UTF16_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillet {
namespace win {

// UTF-8 to UTF-16; nullopt when `utf8` is not valid UTF-8.
std::optional<std::wstring> Utf8ToUtf16Strict(std::string_view utf8);
// UTF-8 to UTF-16, invalid sequences replaced by U+FFFD.
std::wstring Utf8ToUtf16Lossy(std::string_view utf8);

// UTF-16 to UTF-8; nullopt when `utf16` holds an unpaired surrogate.
std::optional<std::string> Utf16ToUtf8Strict(std::wstring_view utf16);
// UTF-16 to UTF-8, unpaired surrogates replaced by U+FFFD.
std::string Utf16ToUtf8Lossy(std::wstring_view utf16);

}  // namespace win
}  // namespace quillet

#endif  // QUILLET_BASE_WIN_UTF16_H_
