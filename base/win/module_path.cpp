#include "base/win/module_path.h"

namespace quillet {
namespace win {

std::wstring ModulePath(HMODULE module) {
  std::wstring path(MAX_PATH, L'\0');
  // A 32 767-unit path is the longest Windows has; stop growing after it.
  while (path.size() <= 32768) {
    const DWORD size = static_cast<DWORD>(path.size());
    const DWORD length = GetModuleFileNameW(module, path.data(), size);
    if (length == 0) return std::wstring();
    // A cut path fills the buffer exactly (and sets
    // ERROR_INSUFFICIENT_BUFFER); a whole one leaves room for its NUL.
    if (length < size) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
  return std::wstring();
}

std::wstring ExecutableFolder() {
  const std::wstring path = ModulePath(nullptr);
  const size_t separator = path.find_last_of(L"\\/");
  return separator == std::wstring::npos ? std::wstring()
                                         : path.substr(0, separator);
}

}  // namespace win
}  // namespace quillet
