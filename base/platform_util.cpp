// The portable part of the platform helpers: the data folder's rule, the
// folder's messages and the splitting of folder names. The text
// conversions, the local data folder and one folder level are per platform
// (platform_util_windows.cpp, platform_util_posix.cpp).
#include "base/platform_util.h"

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

  // An empty folder without an error text is no failure to report.
  std::wstring path = quillet::LocalAppDataFolder(out_error);
  if (path.empty()) return std::string();

  for (const std::string& piece : SplitString(name, '/')) {
    path += L"/";
    path += Utf8ToNative(piece);
    if (!MakeDirectory(path, out_error)) return std::string();
  }
  return NativeToUtf8(path, out_error);
}

bool MakeDirectory(const std::wstring& path, std::string* out_error) {
  const char* detail = "";
  switch (quillet::internal::CreateFolder(path)) {
    case quillet::internal::CreateFolderResult::kFolder:
      return true;
    case quillet::internal::CreateFolderResult::kNotAFolder:
      detail = ": non-directory already exists";
      break;
    case quillet::internal::CreateFolderResult::kFailed:
      break;
  }
  SetError(out_error,
           "Could not create directory " + NativeToUtf8(path) + detail);
  return false;
}

std::vector<std::string> SplitString(const std::string& input, char delimiter) {
  std::vector<std::string> pieces;
  size_t start = 0;
  while (start < input.size()) {
    size_t end = input.find(delimiter, start);
    if (end == std::string::npos) end = input.size();
    if (end > start) pieces.push_back(input.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

}  // namespace firebase
