// Owners of POSIX descriptors for the native build: a file descriptor and a
// directory stream each have a move-only owner from the line that opens
// them, as every Windows resource has one in base/win/unique_resource.h.
//
// UniqueFd's invalid value is -1 (what open, dup and pipe give on failure);
// UniqueDir's is null (opendir). Moving an owner hands the descriptor over
// and leaves the source empty; a move assignment and reset() close what the
// target held before. Closing ignores its result on purpose: an owner has no
// one to report to, and a descriptor is released even when close fails.
// Callers that must know whether buffered data reached the file call
// Close() themselves. The owners hold no other state; any thread may use an
// owner it has.
#ifndef QUILLET_BASE_POSIX_UNIQUE_FD_H_
#define QUILLET_BASE_POSIX_UNIQUE_FD_H_

#include <dirent.h>
#include <unistd.h>

#include <utility>

namespace quillet {
namespace posix {

class UniqueFd {
 public:
  UniqueFd() noexcept = default;
  // Takes ownership of `fd` (which may be -1).
  explicit UniqueFd(int fd) noexcept : fd_(fd) {}
  ~UniqueFd() { reset(); }

  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const noexcept { return fd_; }
  bool is_valid() const noexcept { return fd_ >= 0; }
  explicit operator bool() const noexcept { return is_valid(); }

  // Gives up ownership without closing; the owner is empty afterwards.
  int release() noexcept { return std::exchange(fd_, -1); }
  // Closes what was owned and takes `fd` instead. Resetting to the
  // descriptor already owned keeps it open.
  void reset(int fd = -1) noexcept {
    const int old = std::exchange(fd_, fd);
    if (old >= 0 && old != fd) ::close(old);
  }
  // Closes the descriptor now and tells whether close succeeded (false
  // also when nothing was owned); the owner is empty afterwards.
  bool Close() noexcept {
    const int old = release();
    return old >= 0 && ::close(old) == 0;
  }

 private:
  int fd_ = -1;
};

class UniqueDir {
 public:
  UniqueDir() noexcept = default;
  // Takes ownership of `dir` (which may be null).
  explicit UniqueDir(DIR* dir) noexcept : dir_(dir) {}
  ~UniqueDir() { reset(); }

  UniqueDir(UniqueDir&& other) noexcept : dir_(other.release()) {}
  UniqueDir& operator=(UniqueDir&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueDir(const UniqueDir&) = delete;
  UniqueDir& operator=(const UniqueDir&) = delete;

  DIR* get() const noexcept { return dir_; }
  bool is_valid() const noexcept { return dir_ != nullptr; }
  explicit operator bool() const noexcept { return is_valid(); }

  DIR* release() noexcept { return std::exchange(dir_, nullptr); }
  void reset(DIR* dir = nullptr) noexcept {
    DIR* old = std::exchange(dir_, dir);
    if (old != nullptr && old != dir) ::closedir(old);
  }

 private:
  DIR* dir_ = nullptr;
};

}  // namespace posix
}  // namespace quillet

#endif  // QUILLET_BASE_POSIX_UNIQUE_FD_H_
