#include "base/win/module_path.h"

namespace quillet {
namespace win {
namespace {

// The longest path Windows has: 32 767 units and the terminating NUL.
constexpr DWORD kLongestPathUnits = 32768;

}  // namespace

std::wstring ModulePath(HMODULE module) {
  std::wstring path;
  DWORD size = MAX_PATH;
  for (;;) {
    path.resize(size);
    const DWORD length = GetModuleFileNameW(module, path.data(), size);
    if (length == 0) return std::wstring();
    // A cut path fills the buffer exactly (and sets
    // ERROR_INSUFFICIENT_BUFFER); a whole one leaves room for its NUL.
    if (length < size) {
      path.resize(length);
      return path;
    }
    if (size >= kLongestPathUnits) return std::wstring();
    // The last step is capped rather than doubled past the longest path, so
    // that a buffer of exactly that size is always tried.
    size = size * 2 < kLongestPathUnits ? size * 2 : kLongestPathUnits;
  }
}

std::wstring ExecutableFolder() {
  const std::wstring path = ModulePath(nullptr);
  const size_t separator = path.find_last_of(L"\\/");
  return separator == std::wstring::npos ? std::wstring()
                                         : path.substr(0, separator);
}

}  // namespace win
}  // namespace quillet
