// The Windows half of the platform helpers: the text conversions, over the
// system's (base/win/utf16 for UTF-8 to UTF-16), the shell's local
// application-data folder and one folder level.
#include <windows.h>
// The shell headers need windows.h first.
#include <knownfolders.h>
#include <shlobj.h>

#include <atomic>
#include <climits>
#include <string>

#include "base/platform_util.h"
#include "base/win/system_function.h"
#include "base/win/unique_resource.h"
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

// Not base/win/utf16's Utf16ToUtf8Lossy, though both substitute: this one
// keeps the heartbeat's own form of the conversion, whose two error texts
// report the system's last error and the count the second call returned,
// and which takes a count short of the measured length (base/win/utf16
// refuses any second call that disagrees with the first).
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

namespace quillet {

std::wstring LocalAppDataFolder(std::string* out_error) {
  // From the system folder at run time: as a load-time import, shell32 would
  // bring Wine's shcore in from beside the executable.
  static const quillet::win::SystemFunction<decltype(&SHGetKnownFolderPath)>
      get_known_folder_path(L"shell32.dll", "SHGetKnownFolderPath");
  // The buffer is freed whether or not the call succeeded.
  quillet::win::UniqueCoTaskMemBuffer<PWSTR> shell_path;
  const HRESULT result =
      get_known_folder_path
          ? get_known_folder_path.get()(FOLDERID_LocalAppData, 0, nullptr,
                                        shell_path.put())
          : HRESULT_FROM_WIN32(get_known_folder_path.error());
  if (FAILED(result)) {
    if (out_error != nullptr) {
      *out_error =
          "Failed to find the local application data directory (error "
          "code: " +
          std::to_string(static_cast<long>(result)) + ")";
    }
    return std::wstring();
  }
  return shell_path ? std::wstring(shell_path.get()) : std::wstring();
}

namespace internal {

CreateFolderResult CreateFolder(const std::wstring& path) {
  if (CreateDirectoryW(path.c_str(), nullptr)) {
    return CreateFolderResult::kFolder;
  }
  if (GetLastError() != ERROR_ALREADY_EXISTS) {
    return CreateFolderResult::kFailed;
  }
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return CreateFolderResult::kFailed;
  }
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
             ? CreateFolderResult::kFolder
             : CreateFolderResult::kNotAFolder;
}

}  // namespace internal
}  // namespace quillet
