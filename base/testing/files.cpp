// The platform-independent part of the test files; the rest is per platform
// (files_windows.cpp, files_posix.cpp).
#include "base/testing/files.h"

namespace firebase {
namespace testing {

ScopedWorkingDirectory::ScopedWorkingDirectory(
    const std::filesystem::path& folder)
    : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(folder);
}

ScopedWorkingDirectory::~ScopedWorkingDirectory() {
  std::error_code ignored;  // a destructor cannot report it
  std::filesystem::current_path(previous_, ignored);
}

std::filesystem::path TestDataPath(const std::string& relative_utf8) {
  return ExecutableDirectory() / "testdata" / PathFromUtf8(relative_utf8);
}

}  // namespace testing
}  // namespace firebase
