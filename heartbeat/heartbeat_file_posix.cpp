// File access of the heartbeat storage in the native build. The wide path
// holds code points; the system gets its UTF-8 form. Files are plain file
// descriptors; FileWriter's `file` carries the descriptor.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "base/platform_util.h"
#include "heartbeat/heartbeat_file.h"

namespace firebase {
namespace heartbeat {
namespace internal {
namespace {

// Owns a file descriptor; -1 is the invalid value.
class UniqueFd {
 public:
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() {
    if (fd_ >= 0) close(fd_);
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  bool is_valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

int OpenFile(const std::string& path_utf8, int flags) {
  int fd;
  do {
    fd = open(path_utf8.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

void* AsFile(int fd) {
  return reinterpret_cast<void*>(static_cast<intptr_t>(fd));
}
int AsDescriptor(void* file) {
  return static_cast<int>(reinterpret_cast<intptr_t>(file));
}

// Whether `fd` is still the file that `path_utf8` names.
bool StillNamedBy(int fd, const std::string& path_utf8) {
  struct stat opened;
  struct stat named;
  return fstat(fd, &opened) == 0 && stat(path_utf8.c_str(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Makes a rename in the folder of `path_utf8` durable, as
// MOVEFILE_WRITE_THROUGH does on Windows. Failures are ignored on purpose:
// the file is in place either way.
void SyncFolderOf(const std::string& path_utf8) {
  const size_t slash = path_utf8.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "." : path_utf8.substr(0, slash + 1);
  const UniqueFd fd(OpenFile(folder, O_RDONLY | O_DIRECTORY));
  if (fd.is_valid()) fsync(fd.get());
}

}  // namespace

bool TouchFile(const std::wstring& path) {
  if (path.empty()) return false;
  const UniqueFd file(
      OpenFile(NativeToUtf8(path), O_WRONLY | O_APPEND | O_CREAT));
  return file.is_valid();
}

ReadFileStatus ReadWholeFile(const std::wstring& path, size_t max_size,
                             std::vector<uint8_t>* bytes, bool* complete) {
  bytes->clear();
  *complete = false;
  if (path.empty()) return ReadFileStatus::kCannotOpen;
  // Non-blocking, so that a pipe in the file's place cannot hold the open.
  const UniqueFd file(OpenFile(NativeToUtf8(path), O_RDONLY | O_NONBLOCK));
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
  bytes->resize(static_cast<size_t>(status.st_size));
  size_t total = 0;
  while (total < bytes->size()) {
    const ssize_t read_count =
        read(file.get(), bytes->data() + total, bytes->size() - total);
    if (read_count < 0 && errno == EINTR) continue;
    if (read_count <= 0) break;
    total += static_cast<size_t>(read_count);
  }
  *complete = total == bytes->size();
  bytes->resize(total);
  return ReadFileStatus::kOk;
}

bool WriteToFile(void* file, const uint8_t* data, size_t size) {
  const int fd = AsDescriptor(file);
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

ReplaceFileStatus ReplaceFileContents(const std::wstring& path,
                                      const uint8_t* data, size_t size,
                                      const FileWriter& writer) {
  if (path.empty()) return ReplaceFileStatus::kCannotCreate;
  const std::string path_utf8 = NativeToUtf8(path);
  const std::string temporary = NativeToUtf8(TemporaryPathFor(path));
  // Opened without truncating and then locked: a second writer of the same
  // app's file at the same moment (another process, or another storage)
  // fails here instead of mixing its bytes into ours, as the Windows build's
  // sharing mode makes it. A file that an ended process left behind is
  // taken over.
  const UniqueFd file(OpenFile(temporary, O_WRONLY | O_CREAT));
  if (!file.is_valid()) return ReplaceFileStatus::kCannotCreate;
  if (flock(file.get(), LOCK_EX | LOCK_NB) != 0 ||
      !StillNamedBy(file.get(), temporary)) {
    // Another writer holds it, or has just moved it into place: not ours to
    // remove.
    return ReplaceFileStatus::kCannotCreate;
  }

  // The bytes reach the disk before the name does, so that a crash after
  // the rename cannot leave an empty or partial file under the real name.
  if (ftruncate(file.get(), 0) != 0 ||
      !writer(AsFile(file.get()), data, size) || fsync(file.get()) != 0) {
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

}  // namespace internal
}  // namespace heartbeat
}  // namespace firebase
