// The platform-independent part of the test files; the rest is per platform
// (files_windows.cpp, files_posix.cpp). Whole files are read, and the local
// data folder found, through the product's file unit.
#include "base/testing/files.h"

#include <cstddef>
#include <limits>

#include "base/file_util.h"
#include "base/platform_util.h"

namespace quillet {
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

std::filesystem::path LocalAppDataPath() {
  return PathFromUtf8(firebase::NativeToUtf8(quillet::LocalAppDataFolder()));
}

std::optional<std::string> ReadFileBytes(const std::filesystem::path& path) {
  std::string bytes;
  if (quillet::ReadWholeFile(firebase::Utf8ToNative(PathToUtf8(path)),
                             std::numeric_limits<size_t>::max(),
                             quillet::FileSharing::kReadWriteDelete,
                             &bytes) != quillet::ReadFileStatus::kOk) {
    return std::nullopt;
  }
  return bytes;
}

}  // namespace testing
}  // namespace quillet
