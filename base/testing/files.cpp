#include "base/testing/files.h"

#include <process.h>
#include <windows.h>

#include <fstream>

namespace firebase {
namespace testing {

ScopedTempDir::ScopedTempDir() {
  static int counter = 0;
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (;;) {
    path_ = base / ("quillet-test-" + std::to_string(_getpid()) + "-" +
                    std::to_string(++counter));
    if (std::filesystem::create_directories(path_)) return;
  }
}

ScopedTempDir::~ScopedTempDir() {
  std::error_code ignored;  // a leftover folder does not fail a test
  std::filesystem::remove_all(path_, ignored);
}

ScopedWorkingDirectory::ScopedWorkingDirectory(
    const std::filesystem::path& folder)
    : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(folder);
}

ScopedWorkingDirectory::~ScopedWorkingDirectory() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

std::filesystem::path TestDataPath(const std::string& relative) {
  std::wstring own(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetModuleFileNameW(nullptr, &own[0], static_cast<DWORD>(own.size()));
    if (length < own.size()) {
      own.resize(length);
      break;
    }
    own.resize(own.size() * 2);
  }
  return std::filesystem::path(own).parent_path() / "testdata" /
         std::filesystem::u8path(relative);
}

void WriteFileBytes(const std::filesystem::path& path,
                    const std::string& contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

std::string Utf8Path(const std::filesystem::path& path) {
  return path.u8string();
}

}  // namespace testing
}  // namespace firebase
