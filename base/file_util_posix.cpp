// The native back end of the file unit. The wide path holds code points;
// the system gets its UTF-8 form. Every descriptor has its owner
// (base/posix/unique_fd.h); a FileWriter's `file` carries the descriptor.
//
// As on Windows, writes never go through a name that exists already: files
// are made with O_EXCL, and a name is removed or replaced as itself
// (unlink and rename never follow a link).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/file_util.h"
#include "base/platform_util.h"
#include "base/posix/unique_fd.h"

namespace quillet {
namespace {

using quillet::posix::UniqueFd;

UniqueFd OpenFile(const std::string& path_utf8, int flags) {
  int fd;
  do {
    fd = open(path_utf8.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return UniqueFd(fd);
}

// A descriptor of this unit's, as a FileWriter writes to it.
class DescriptorFile final : public WritableFile {
 public:
  explicit DescriptorFile(int fd) : fd_(fd) {}

  bool Write(const uint8_t* data, size_t size) override {
    while (size > 0) {
      const ssize_t written = write(fd_, data, size);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return false;
      data += written;
      size -= static_cast<size_t>(written);
    }
    return true;
  }

 private:
  int fd_;  // not owned
};

enum class Naming {
  kSame,     // `path_utf8` names the open file
  kOther,    // it names another file, or nothing
  kUnknown,  // the system could not tell
};

// Whether `fd` is still the file that `path_utf8` names.
Naming NamedBy(int fd, const std::string& path_utf8) {
  struct stat opened;
  struct stat named;
  if (fstat(fd, &opened) != 0) return Naming::kUnknown;
  if (stat(path_utf8.c_str(), &named) != 0) {
    return errno == ENOENT ? Naming::kOther : Naming::kUnknown;
  }
  return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino
             ? Naming::kSame
             : Naming::kOther;
}

bool StillNamedBy(int fd, const std::string& path_utf8) {
  return NamedBy(fd, path_utf8) == Naming::kSame;
}

// flock(LOCK_EX | LOCK_NB), asked again when a signal interrupts it: 0 when
// the lock is ours, else the error (EWOULDBLOCK: another holds it).
int LockExclusive(int fd) {
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
    if (errno != EINTR) return errno;
  }
}

// Removes what an ended process left at `path_utf8`: a link as itself, a
// file once no writer holds its lock. False when a writer still at work
// holds it, or it cannot be removed.
bool RemoveLeftover(const std::string& path_utf8) {
  const UniqueFd leftover =
      OpenFile(path_utf8, O_WRONLY | O_NOFOLLOW | O_NONBLOCK);
  if (!leftover.is_valid()) {
    if (errno == ENOENT) return true;
    // A symbolic link in the file's place, or something that is no file.
    return errno == ELOOP && unlink(path_utf8.c_str()) == 0;
  }
  if (LockExclusive(leftover.get()) != 0) return false;
  return !StillNamedBy(leftover.get(), path_utf8) ||
         unlink(path_utf8.c_str()) == 0;
}

// Makes a rename in the folder of `path_utf8` durable, as
// MOVEFILE_WRITE_THROUGH does on Windows. Failures are ignored on purpose:
// the file is in place either way.
void SyncFolderOf(const std::string& path_utf8) {
  const size_t slash = path_utf8.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "." : path_utf8.substr(0, slash + 1);
  const UniqueFd fd = OpenFile(folder, O_RDONLY | O_DIRECTORY);
  if (fd.is_valid()) fsync(fd.get());
}

}  // namespace

bool TouchFile(const std::wstring& path) {
  if (path.empty()) return false;
  const std::string path_utf8 = firebase::NativeToUtf8(path);
  // An empty file only where no name exists yet: O_EXCL never creates a
  // file where a link leads.
  const UniqueFd created =
      OpenFile(path_utf8, O_WRONLY | O_APPEND | O_CREAT | O_EXCL);
  if (created.is_valid()) return true;
  if (errno != EEXIST) return false;
  // An existing name stays as it is; it must open for appending, which
  // changes nothing and creates nothing (non-blocking, so that a pipe in its
  // place cannot hold the open).
  return OpenFile(path_utf8, O_WRONLY | O_APPEND | O_NONBLOCK).is_valid();
}

ReadFileStatus ReadWholeFile(const std::wstring& path, size_t max_size,
                             FileSharing /*sharing*/, std::string* contents) {
  contents->clear();
  if (path.empty()) return ReadFileStatus::kCannotOpen;
  // Non-blocking, so that a pipe in the file's place cannot hold the open.
  const UniqueFd file =
      OpenFile(firebase::NativeToUtf8(path), O_RDONLY | O_NONBLOCK);
  if (!file.is_valid()) return ReadFileStatus::kCannotOpen;
  struct stat status;
  if (fstat(file.get(), &status) != 0) return ReadFileStatus::kUnknownSize;
  // A folder opens here, unlike on Windows; it is no file to read.
  if (S_ISDIR(status.st_mode)) return ReadFileStatus::kCannotOpen;
  if (!S_ISREG(status.st_mode) || status.st_size < 0) {
    return ReadFileStatus::kUnknownSize;
  }
  if (static_cast<unsigned long long>(status.st_size) > max_size) {
    return ReadFileStatus::kTooLarge;
  }
  contents->resize(static_cast<size_t>(status.st_size));
  size_t total = 0;
  while (total < contents->size()) {
    const ssize_t read_count =
        read(file.get(), &(*contents)[total], contents->size() - total);
    if (read_count < 0 && errno == EINTR) continue;
    if (read_count < 0) {
      contents->clear();
      return ReadFileStatus::kReadFailed;
    }
    if (read_count == 0) break;
    total += static_cast<size_t>(read_count);
  }
  if (total < contents->size()) {
    contents->resize(total);
    return ReadFileStatus::kShortRead;
  }
  return ReadFileStatus::kOk;
}

ReplaceFileStatus ReplaceFileContents(const std::wstring& path,
                                      const std::wstring& temporary_path,
                                      const uint8_t* data, size_t size,
                                      const FileWriter& writer) {
  if (path.empty() || temporary_path.empty()) {
    return ReplaceFileStatus::kCannotCreate;
  }
  const std::string path_utf8 = firebase::NativeToUtf8(path);
  const std::string temporary = firebase::NativeToUtf8(temporary_path);
  // Made afresh and locked: a second writer of the same file at the same
  // moment (another process, or another storage) fails here instead of
  // mixing its bytes into ours, as the Windows build's sharing mode makes
  // it. What an ended process left under the name goes first, a link
  // included; nothing is opened through a link.
  if (!RemoveLeftover(temporary)) return ReplaceFileStatus::kCannotCreate;
  const UniqueFd file =
      OpenFile(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW);
  if (!file.is_valid()) return ReplaceFileStatus::kCannotCreate;
  // Another writer that got hold of it first (it holds the lock, or has
  // already removed it and made its own) owns what has the name now: not
  // ours to remove. When the system failed us instead, the file is ours.
  const int lock_error = LockExclusive(file.get());
  if (lock_error == EWOULDBLOCK) return ReplaceFileStatus::kCannotCreate;
  const Naming naming =
      lock_error == 0 ? NamedBy(file.get(), temporary) : Naming::kUnknown;
  if (naming != Naming::kSame) {
    if (naming == Naming::kUnknown) unlink(temporary.c_str());
    return ReplaceFileStatus::kCannotCreate;
  }

  // The bytes reach the disk before the name does, so that a crash after
  // the rename cannot leave an empty or partial file under the real name.
  DescriptorFile writable(file.get());
  if (!writer(writable, data, size) || fsync(file.get()) != 0) {
    unlink(temporary.c_str());
    return ReplaceFileStatus::kWriteFailed;
  }
  // The lock is held until the file is in place (it goes with the
  // descriptor on return).
  if (rename(temporary.c_str(), path_utf8.c_str()) != 0) {
    unlink(temporary.c_str());
    return ReplaceFileStatus::kReplaceFailed;
  }
  SyncFolderOf(path_utf8);
  return ReplaceFileStatus::kOk;
}

}  // namespace quillet
