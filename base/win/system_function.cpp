#include "base/win/system_function.h"

#include "base/win/unique_resource.h"

namespace quillet {
namespace win {
namespace internal {
namespace {

// The last error, or `fallback` when a failed call left none.
DWORD LastErrorOr(DWORD fallback) {
  const DWORD error = GetLastError();
  return error != ERROR_SUCCESS ? error : fallback;
}

}  // namespace

SystemProcedure FindSystemProcedure(const wchar_t* library, const char* name) {
  UniqueModule module(
      LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
  if (!module) {
    return SystemProcedure{nullptr, LastErrorOr(ERROR_MOD_NOT_FOUND)};
  }
  const FARPROC address = GetProcAddress(module.get(), name);
  if (address == nullptr) {
    return SystemProcedure{nullptr, LastErrorOr(ERROR_PROC_NOT_FOUND)};
  }
  // Kept loaded for good: the address is used until the process ends.
  module.release();
  return SystemProcedure{address, ERROR_SUCCESS};
}

}  // namespace internal
}  // namespace win
}  // namespace quillet
