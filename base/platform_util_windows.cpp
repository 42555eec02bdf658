// The Windows half of the platform helpers: the shell's known folder,
// directory creation and the system's UTF-8 conversions.
#include <windows.h>
// The shell headers need windows.h first.
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

#include <string>

#include "base/platform_util.h"

namespace firebase {
namespace {

void SetError(std::string* out_error, const std::string& message) {
  if (out_error != nullptr) *out_error = message;
}

// Owns a buffer that the shell allocated with the COM task allocator.
class CoTaskMemString {
 public:
  CoTaskMemString() = default;
  ~CoTaskMemString() { CoTaskMemFree(value_); }
  CoTaskMemString(const CoTaskMemString&) = delete;
  CoTaskMemString& operator=(const CoTaskMemString&) = delete;

  PWSTR* receive() { return &value_; }
  const wchar_t* get() const { return value_; }

 private:
  PWSTR value_ = nullptr;  // CoTaskMemFree accepts null.
};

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
    CoTaskMemString shell_path;
    const HRESULT result = SHGetKnownFolderPath(FOLDERID_LocalAppData, 0,
                                                nullptr, shell_path.receive());
    if (FAILED(result)) {
      SetError(out_error,
               "Failed to find the local application data directory (error "
               "code: " +
                   std::to_string(static_cast<long>(result)) + ")");
      return std::string();
    }
    if (shell_path.get() != nullptr) path = shell_path.get();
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
  if (input.empty()) return std::wstring();
  // std::string sizes beyond INT_MAX cannot be passed to the system.
  if (input.size() > static_cast<size_t>(INT_MAX)) return std::wstring();
  const int input_length = static_cast<int>(input.size());
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, input.data(), input_length, nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring output(static_cast<size_t>(length) + 1, L'\0');
  const int count = MultiByteToWideChar(CP_UTF8, 0, input.data(), input_length,
                                        &output[0], length);
  if (count <= 0 || count > length || output[length] != L'\0') {
    return std::wstring();
  }
  output.resize(static_cast<size_t>(count));
  return output;
}

std::string NativeToUtf8(const wchar_t* input, size_t length,
                         std::string* out_error) {
  if (input == nullptr || length == 0) return std::string();
  if (length > static_cast<size_t>(INT_MAX)) {
    SetError(out_error, "NativeToUtf8 failed with code " +
                            std::to_string(ERROR_INVALID_PARAMETER));
    return std::string();
  }
  const int input_length = static_cast<int>(length);
  const int size = WideCharToMultiByte(CP_UTF8, 0, input, input_length, nullptr,
                                       0, nullptr, nullptr);
  if (size <= 0) {
    SetError(out_error,
             "NativeToUtf8 failed with code " + std::to_string(GetLastError()));
    return std::string();
  }
  std::string output(static_cast<size_t>(size) + 1, '\0');
  const int count = WideCharToMultiByte(CP_UTF8, 0, input, input_length,
                                        &output[0], size, nullptr, nullptr);
  if (count <= 0 || count > size || output[size] != '\0') {
    SetError(out_error, "NativeToUtf8 failed: WideCharToMultiByte returned " +
                            std::to_string(count));
    return std::string();
  }
  output.resize(static_cast<size_t>(count));
  return output;
}

}  // namespace firebase
