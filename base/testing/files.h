// Test helpers for code that reads files: temporary folders, a scoped
// working directory and the test data copied beside the test executable.
#ifndef QUILLET_BASE_TESTING_FILES_H_
#define QUILLET_BASE_TESTING_FILES_H_

#include <filesystem>
#include <string>

namespace firebase {
namespace testing {

// A new, empty folder under the system's temporary folder, removed with
// everything in it when the object goes.
class ScopedTempDir {
 public:
  ScopedTempDir();
  ~ScopedTempDir();

  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Makes `folder` the process's working directory for the object's lifetime
// and restores the previous one afterwards. The working directory is
// process-wide: use on the test's own thread only.
class ScopedWorkingDirectory {
 public:
  explicit ScopedWorkingDirectory(const std::filesystem::path& folder);
  ~ScopedWorkingDirectory();

  ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
  ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

 private:
  std::filesystem::path previous_;
};

// `relative` below the "testdata" folder that the build copies beside the
// test executable.
std::filesystem::path TestDataPath(const std::string& relative);

// Writes `contents` to `path` as raw bytes, replacing any file there.
void WriteFileBytes(const std::filesystem::path& path,
                    const std::string& contents);

// The UTF-8 form of a path, as the app core's file functions take it.
std::string Utf8Path(const std::filesystem::path& path);

}  // namespace testing
}  // namespace firebase

#endif  // QUILLET_BASE_TESTING_FILES_H_
