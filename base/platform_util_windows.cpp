// The Windows half of the platform helpers: the shell's known folder,
// directory creation, and the text conversions over base/win/utf16.
#include <windows.h>
// The shell headers need windows.h first.
#include <knownfolders.h>
#include <shlobj.h>

#include <string>

#include "base/platform_util.h"
#include "base/win/unique_resource.h"
#include "base/win/utf16.h"

namespace firebase {
namespace {

void SetError(std::string* out_error, const std::string& message) {
  if (out_error != nullptr) *out_error = message;
}

}  // namespace

std::string AppDataDir(const char* app_name, std::string* out_error) {
  if (app_name == nullptr || app_name[0] == '\0') {
    SetError(out_error, "AppDataDir failed: no app_name provided");
    return std::string();
  }
  const std::string name(app_name);
  if (name.find('\\') != std::string::npos) {
    SetError(out_error,
             "AppDataDir failed: app_name should not contain backward slashes");
    return std::string();
  }

  std::wstring path;
  {
    // The buffer is freed whether or not the call succeeded.
    quillet::win::UniqueCoTaskMemBuffer<PWSTR> shell_path;
    const HRESULT result = SHGetKnownFolderPath(FOLDERID_LocalAppData, 0,
                                                nullptr, shell_path.put());
    if (FAILED(result)) {
      SetError(out_error,
               "Failed to find the local application data directory (error "
               "code: " +
                   std::to_string(static_cast<long>(result)) + ")");
      return std::string();
    }
    if (shell_path) path = shell_path.get();
  }
  if (path.empty()) return std::string();

  for (const std::string& piece : SplitString(name, '/')) {
    path += L"/";
    path += Utf8ToNative(piece);
    if (!MakeDirectory(path, out_error)) return std::string();
  }
  return NativeToUtf8(path, out_error);
}

bool MakeDirectory(const std::wstring& path, std::string* out_error) {
  if (CreateDirectoryW(path.c_str(), nullptr)) return true;
  const DWORD error = GetLastError();
  const char* detail = "";
  if (error == ERROR_ALREADY_EXISTS) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      if (attributes & FILE_ATTRIBUTE_DIRECTORY) return true;
      detail = ": non-directory already exists";
    }
  }
  SetError(out_error,
           "Could not create directory " + NativeToUtf8(path) + detail);
  return false;
}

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
