// Files and folders for tests: temporary folders, a scoped working
// directory, the folders tests find things in, and whole-file access.
//
// Paths are std::filesystem::path throughout, which holds UTF-16 on Windows
// (UTF-8 bytes in the native build). Text paths cross over only through
// PathFromUtf8 and PathToUtf8: the app core takes and reports paths as
// UTF-8, while constructing a path from a std::string (or comparing one with
// it) would read the bytes in the ANSI code page on Windows. String literals
// of plain ASCII may be used as paths directly, wide ones on Windows only.
//
// The file functions report failure as a value (false, nullopt, empty) and
// never throw. They hold no state; any thread, except that the working
// directory is process-wide.
#ifndef QUILLET_BASE_TESTING_FILES_H_
#define QUILLET_BASE_TESTING_FILES_H_

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {
namespace testing {

// A new, empty folder "quillet-test-<process id>-<n>" under the system's
// temporary folder, removed with everything in it when the object goes. The
// one way tests make temporary folders. Throws std::filesystem_error when the
// folder cannot be created, which fails the test that wanted it.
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
// and restores the previous one afterwards. Use on the test's own thread only.
class ScopedWorkingDirectory {
 public:
  explicit ScopedWorkingDirectory(const std::filesystem::path& folder);
  ~ScopedWorkingDirectory();

  ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
  ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

 private:
  std::filesystem::path previous_;
};

// The path of UTF-8 text `path_utf8`, and the UTF-8 text of `path` (bad
// input is substituted with U+FFFD, never refused).
std::filesystem::path PathFromUtf8(std::string_view path_utf8);
std::string PathToUtf8(const std::filesystem::path& path);

// The folder of the running executable, at any length.
std::filesystem::path ExecutableDirectory();
// `relative_utf8` below the "testdata" folder that the build copies beside
// the test executable.
std::filesystem::path TestDataPath(const std::string& relative_utf8);
// The user's local application-data folder as AppDataDir finds it
// (base/file_util.h's LocalAppDataFolder: the shell's, in the native build
// the folder that stands in for it, QUILLET_DATA_DIR, else the XDG data
// folder); empty when it cannot be told.
std::filesystem::path LocalAppDataPath();

// Writes `bytes` to `path`, replacing any file there; true when all of them
// were written.
bool WriteFileBytes(const std::filesystem::path& path, std::string_view bytes);
// The whole content of the file `path`; nullopt when it cannot be opened or
// read. Others may hold the file open for reading and writing meanwhile.
std::optional<std::string> ReadFileBytes(const std::filesystem::path& path);

bool PathExists(const std::filesystem::path& path);
bool IsDirectory(const std::filesystem::path& path);
// Creates the folder `path` (one level); true when it is a folder afterwards.
bool MakeFolder(const std::filesystem::path& path);
// Removes a file (read-only or not), or a folder with everything in it;
// quiet when nothing is there. What cannot be removed stays.
void RemovePath(const std::filesystem::path& path);
// Names (UTF-8) of the entries of a folder, without "." and "..", sorted by
// their bytes; empty when the folder cannot be read. (On Wine a symbolic
// link that leads nowhere is not listed.)
std::vector<std::string> ListFolder(const std::filesystem::path& path);

// Makes `link` a symbolic link to `target` (a file, a folder, or nothing),
// as someone else on the machine would: natively with symlink(2); on Wine,
// whose CreateSymbolicLinkW makes nothing, as a Unix symbolic link made from
// the Unix side (with ln), which Wine shows as a plain file, or as a folder
// that is a reparse point, or (leading nowhere) not at all. True when the
// link was made.
bool MakeSymbolicLink(const std::filesystem::path& target,
                      const std::filesystem::path& link);
// Removes the symbolic link `link` itself, never what it leads to. On Wine
// this is the only safe way: deleting a Unix link to a file from the
// Windows side (RemovePath, DeleteFileW) deletes the file it leads to. True
// when no link is left.
bool RemoveSymbolicLink(const std::filesystem::path& link);

// A symbolic link made by MakeSymbolicLink for the object's lifetime, and
// removed with RemoveSymbolicLink at the end (whatever then has its name).
// Declare it after the folders it lives in, so that it goes first.
class ScopedSymbolicLink {
 public:
  ScopedSymbolicLink(const std::filesystem::path& target,
                     const std::filesystem::path& link)
      : link_(link), made_(MakeSymbolicLink(target, link)) {}
  ~ScopedSymbolicLink() {
    if (made_) RemoveSymbolicLink(link_);
  }

  ScopedSymbolicLink(const ScopedSymbolicLink&) = delete;
  ScopedSymbolicLink& operator=(const ScopedSymbolicLink&) = delete;

  bool made() const { return made_; }

 private:
  std::filesystem::path link_;
  bool made_;
};

}  // namespace testing
}  // namespace quillet

#endif  // QUILLET_BASE_TESTING_FILES_H_
