// A library that tests load ahead of the C library (LD_PRELOAD) to make
// one file-system call fail, natively. It counts the calls that a process
// makes inside one folder and fails exactly the N-th of them, so that a
// test can walk every failure of a clean run one at a time, as a disk, a
// file system or a signal would cause it. Test support only: it is never
// linked into anything, only preloaded into a child process.
//
// Settings, from the environment:
//   QUILLET_FAULT_FOLDER  the folder whose calls count (an absolute path);
//                         calls on descriptors opened there count too.
//   QUILLET_FAULT_CALL    N: the N-th counted call fails (1 is the first);
//                         0 or unset: none fails, the calls are only counted.
//   QUILLET_FAULT_EINTR   when "1", the failing call fails with EINTR (for
//                         calls that a signal can interrupt) instead of the
//                         error a failing disk gives for its kind.
//   QUILLET_FAULT_TRACE   a file that receives one line per counted call
//                         when the process ends: its number, its name, and
//                         "failed <errno>" for the one that failed.
//
// A failed call has no effect (nothing is opened, written, renamed ...),
// except close, which releases the descriptor whatever it returns, as
// Linux's close does. Counting is atomic: calls may come from any thread.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Descriptors below this are tracked; the processes that use this library
// open a few dozen at most.
constexpr int kMaxTrackedFd = 4096;

struct Settings {
  std::string folder;  // with a trailing "/"
  long fail_call = 0;
  bool eintr = false;
  std::string trace;
};

const Settings& GetSettings() {
  static const Settings* const settings = [] {
    auto* s = new Settings;
    if (const char* folder = std::getenv("QUILLET_FAULT_FOLDER")) {
      s->folder = folder;
      if (!s->folder.empty() && s->folder.back() != '/') s->folder += '/';
    }
    if (const char* call = std::getenv("QUILLET_FAULT_CALL")) {
      s->fail_call = std::strtol(call, nullptr, 10);
    }
    const char* eintr = std::getenv("QUILLET_FAULT_EINTR");
    s->eintr = eintr != nullptr && std::strcmp(eintr, "1") == 0;
    if (const char* trace = std::getenv("QUILLET_FAULT_TRACE")) {
      s->trace = trace;
    }
    return s;
  }();
  return *settings;
}

std::atomic<long> g_calls{0};
std::atomic<bool> g_tracked[kMaxTrackedFd];

// The counted calls' names in order, for the trace; written at exit.
std::mutex g_trace_mutex;
std::vector<std::string>* g_trace = nullptr;

bool InFolder(const char* path) {
  const std::string& folder = GetSettings().folder;
  if (folder.empty() || path == nullptr) return false;
  const size_t length = std::strlen(path);
  // The folder itself, or anything below it.
  if (length + 1 == folder.size() &&
      std::strncmp(path, folder.c_str(), length) == 0) {
    return true;
  }
  return std::strncmp(path, folder.c_str(), folder.size()) == 0;
}

bool Tracked(int fd) {
  return fd >= 0 && fd < kMaxTrackedFd && g_tracked[fd].load();
}

void Track(int fd, bool tracked) {
  if (fd >= 0 && fd < kMaxTrackedFd) g_tracked[fd] = tracked;
}

// The error a failing disk or file system gives for a call of `name`.
int DiskError(const char* name) {
  static const struct {
    const char* name;
    int error;
  } kErrors[] = {
      {"open", EACCES},   {"read", EIO},      {"write", ENOSPC},
      {"fsync", EIO},     {"fdatasync", EIO}, {"rename", EIO},
      {"unlink", EACCES}, {"mkdir", ENOSPC},  {"flock", ENOLCK},
      {"fstat", EIO},     {"stat", EIO},      {"lstat", EIO},
      {"close", EIO},
  };
  for (const auto& entry : kErrors) {
    if (std::strcmp(entry.name, name) == 0) return entry.error;
  }
  return EIO;
}

// Counts a call of `name`; true (with errno set) when it is the one to fail.
bool CountAndFail(const char* name) {
  const long number = ++g_calls;
  const Settings& settings = GetSettings();
  const bool fail = number == settings.fail_call;
  const int error = settings.eintr ? EINTR : DiskError(name);
  if (!settings.trace.empty()) {
    std::lock_guard<std::mutex> lock(g_trace_mutex);
    if (g_trace == nullptr) g_trace = new std::vector<std::string>;
    g_trace->push_back(std::to_string(number) + " " + name +
                       (fail ? " failed " + std::to_string(error) : ""));
  }
  if (fail) errno = error;
  return fail;
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

__attribute__((destructor)) void WriteTrace() {
  const Settings& settings = GetSettings();
  if (settings.trace.empty()) return;
  std::lock_guard<std::mutex> lock(g_trace_mutex);
  FILE* file = std::fopen(settings.trace.c_str(), "w");
  if (file == nullptr) return;
  if (g_trace != nullptr) {
    for (const std::string& line : *g_trace) {
      std::fprintf(file, "%s\n", line.c_str());
    }
  }
  std::fclose(file);
}

int OpenCounted(const char* name, int (*next)(const char*, int, ...),
                const char* path, int flags, mode_t mode) {
  const bool counted = InFolder(path);
  if (counted && CountAndFail(name)) return -1;
  const int fd = next(path, flags, mode);
  if (counted && fd >= 0) Track(fd, true);
  return fd;
}

}  // namespace

extern "C" {

// The mode argument of an open call with `flags`: there only when the call
// may create a file.
#define QUILLET_OPEN_MODE(flags, mode)               \
  do {                                               \
    if ((flags) & (O_CREAT | O_TMPFILE)) {           \
      va_list args;                                  \
      va_start(args, flags);                         \
      mode = static_cast<mode_t>(va_arg(args, int)); \
      va_end(args);                                  \
    }                                                \
  } while (false)

int open(const char* path, int flags, ...) {
  static const auto next = Next<int (*)(const char*, int, ...)>("open");
  mode_t mode = 0;
  QUILLET_OPEN_MODE(flags, mode);
  return OpenCounted("open", next, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  static const auto next = Next<int (*)(const char*, int, ...)>("open64");
  mode_t mode = 0;
  QUILLET_OPEN_MODE(flags, mode);
  return OpenCounted("open", next, path, flags, mode);
}

ssize_t read(int fd, void* buffer, size_t size) {
  static const auto next = Next<ssize_t (*)(int, void*, size_t)>("read");
  if (Tracked(fd) && CountAndFail("read")) return -1;
  return next(fd, buffer, size);
}

ssize_t write(int fd, const void* buffer, size_t size) {
  static const auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
  if (Tracked(fd) && CountAndFail("write")) return -1;
  return next(fd, buffer, size);
}

int fsync(int fd) {
  static const auto next = Next<int (*)(int)>("fsync");
  if (Tracked(fd) && CountAndFail("fsync")) return -1;
  return next(fd);
}

int fdatasync(int fd) {
  static const auto next = Next<int (*)(int)>("fdatasync");
  if (Tracked(fd) && CountAndFail("fdatasync")) return -1;
  return next(fd);
}

int close(int fd) {
  static const auto next = Next<int (*)(int)>("close");
  const bool counted = Tracked(fd);
  if (counted) Track(fd, false);
  const bool fail = counted && CountAndFail("close");
  const int saved = errno;
  const int result = next(fd);
  if (fail) {
    errno = saved;
    return -1;
  }
  return result;
}

int fstat(int fd, struct stat* status) {
  static const auto next = Next<int (*)(int, struct stat*)>("fstat");
  if (Tracked(fd) && CountAndFail("fstat")) return -1;
  return next(fd, status);
}

int stat(const char* path, struct stat* status) {
  static const auto next = Next<int (*)(const char*, struct stat*)>("stat");
  if (InFolder(path) && CountAndFail("stat")) return -1;
  return next(path, status);
}

int lstat(const char* path, struct stat* status) {
  static const auto next = Next<int (*)(const char*, struct stat*)>("lstat");
  if (InFolder(path) && CountAndFail("lstat")) return -1;
  return next(path, status);
}

int flock(int fd, int operation) {
  static const auto next = Next<int (*)(int, int)>("flock");
  if (Tracked(fd) && CountAndFail("flock")) return -1;
  return next(fd, operation);
}

int rename(const char* from, const char* to) {
  static const auto next = Next<int (*)(const char*, const char*)>("rename");
  if ((InFolder(from) || InFolder(to)) && CountAndFail("rename")) return -1;
  return next(from, to);
}

int unlink(const char* path) {
  static const auto next = Next<int (*)(const char*)>("unlink");
  if (InFolder(path) && CountAndFail("unlink")) return -1;
  return next(path);
}

int mkdir(const char* path, mode_t mode) {
  static const auto next = Next<int (*)(const char*, mode_t)>("mkdir");
  if (InFolder(path) && CountAndFail("mkdir")) return -1;
  return next(path, mode);
}

}  // extern "C"
