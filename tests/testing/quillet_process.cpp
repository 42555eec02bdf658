/*
 * Locates the bundle relative to the test executable and builds launch options that strip the two
 * channel variables from what the child inherits.
 */
#include "tests/testing/quillet_process.h"

#include <windows.h>

namespace quillet {
namespace testing {

std::filesystem::path BundleDirectory() {
  return ExecutableDirectory().parent_path() / "bundle";
}

std::filesystem::path QuilletPath() {
  return BundleDirectory() / "Quillet.exe";
}

ProcessOptions QuilletOptions(const std::filesystem::path& executable) {
  ProcessOptions options;
  options.executable = executable;
  options.removed_environment = {L"QUILLET_CHANNEL_SCRIPT",
                                 L"QUILLET_CHANNEL_REPLIES"};
  return options;
}

std::wstring EnvironmentValue(const wchar_t* name) {
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return std::wstring();
  std::wstring value(size, L'\0');
  // The first call counts the terminating null, the second does not, so "abc" gives 4, then 3.
  value.resize(GetEnvironmentVariableW(name, value.data(), size));
  return value;
}

}  // namespace testing
}  // namespace quillet
