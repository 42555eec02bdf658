// The native half of the test files: paths hold UTF-8 bytes, and the
// POSIX file API stands in for the Windows one. Text crosses into and out of
// paths with the same substitution of bad UTF-8 as on Windows.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include "base/platform_util.h"
#include "base/posix/unique_fd.h"
#include "base/testing/files.h"

namespace quillet {
namespace testing {
namespace {

// Bad UTF-8 substituted with U+FFFD, as the Windows conversion does.
std::string SubstitutedUtf8(const std::string& text) {
  return firebase::NativeToUtf8(firebase::Utf8ToNative(text));
}

// Names of the entries of a folder, without "." and "..", as the system
// gives them.
std::vector<std::string> FolderEntries(const std::filesystem::path& path) {
  std::vector<std::string> names;
  const quillet::posix::UniqueDir folder(opendir(path.c_str()));
  if (!folder) return names;
  while (const dirent* entry = readdir(folder.get())) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  return names;
}

}  // namespace

ScopedTempDir::ScopedTempDir() {
  static std::atomic<unsigned> counter{0};
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  const std::string prefix = "quillet-test-" + std::to_string(getpid()) + "-";
  // A name left behind by an earlier process of the same id is skipped.
  do {
    path_ = base / (prefix + std::to_string(++counter));
  } while (!std::filesystem::create_directory(path_));
}

ScopedTempDir::~ScopedTempDir() { RemovePath(path_); }

std::filesystem::path PathFromUtf8(std::string_view path_utf8) {
  return std::filesystem::path(SubstitutedUtf8(std::string(path_utf8)));
}

std::string PathToUtf8(const std::filesystem::path& path) {
  return SubstitutedUtf8(path.native());
}

std::filesystem::path ExecutableDirectory() {
  std::error_code ignored;  // an empty path tells the caller
  return std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path();
}

bool WriteFileBytes(const std::filesystem::path& path, std::string_view bytes) {
  quillet::posix::UniqueFd file(
      open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!file) return false;
  bool written_all = true;
  while (!bytes.empty()) {
    const ssize_t written = write(file.get(), bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      written_all = false;
      break;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return file.Close() && written_all;
}

bool PathExists(const std::filesystem::path& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0;
}

bool IsDirectory(const std::filesystem::path& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool MakeFolder(const std::filesystem::path& path) {
  return mkdir(path.c_str(), 0777) == 0 || IsDirectory(path);
}

void RemovePath(const std::filesystem::path& path) {
  if (path.empty()) return;
  struct stat status;
  // A link to a folder goes alone; what it points to is not ours.
  if (lstat(path.c_str(), &status) != 0) return;
  if (S_ISDIR(status.st_mode)) {
    // A folder without write permission could not lose its entries.
    chmod(path.c_str(), status.st_mode | S_IRWXU);
    for (const std::string& name : FolderEntries(path)) {
      RemovePath(path / name);
    }
    rmdir(path.c_str());
  } else {
    unlink(path.c_str());
  }
}

std::vector<std::string> ListFolder(const std::filesystem::path& path) {
  std::vector<std::string> names;
  for (const std::string& name : FolderEntries(path)) {
    names.push_back(SubstitutedUtf8(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool MakeSymbolicLink(const std::filesystem::path& target,
                      const std::filesystem::path& link) {
  return symlink(target.c_str(), link.c_str()) == 0;
}

bool RemoveSymbolicLink(const std::filesystem::path& link) {
  return unlink(link.c_str()) == 0 || errno == ENOENT;
}

}  // namespace testing
}  // namespace quillet
