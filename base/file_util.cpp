// The portable part of the file unit; the rest is per platform
// (file_util_windows.cpp, file_util_posix.cpp).
#include "base/file_util.h"

#include "base/platform_util.h"

namespace quillet {

bool MakeDirectory(const std::wstring& path, std::string* out_error) {
  const char* detail = "";
  switch (internal::CreateFolder(path)) {
    case internal::CreateFolderResult::kFolder:
      return true;
    case internal::CreateFolderResult::kNotAFolder:
      detail = ": non-directory already exists";
      break;
    case internal::CreateFolderResult::kLink:
      detail = ": a link already exists";
      break;
    case internal::CreateFolderResult::kFailed:
      break;
  }
  if (out_error != nullptr) {
    *out_error =
        "Could not create directory " + firebase::NativeToUtf8(path) + detail;
  }
  return false;
}

}  // namespace quillet
