// The log sink: standard output and the Windows debugger output.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "base/log.h"
#include "base/mutex.h"

namespace firebase {
namespace {

constexpr size_t kPlatformBufferSize = 1024;
// A line for standard output: prefix, message and line end.
constexpr size_t kLineBufferSize = 1024;

// The platform output lock, created during static initialisation and
// deliberately never destroyed: a scheduler thread may still log while the
// process runs its exit handlers.
Mutex& PlatformOutputMutex() {
  static Mutex* const mutex = new Mutex(Mutex::Recursive);
  return *mutex;
}
[[maybe_unused]] Mutex& g_platform_output_mutex_init = PlatformOutputMutex();

// Guarded by the platform output lock.
char g_platform_buffer[kPlatformBufferSize];

}  // namespace

void PlatformLogMessage(LogLevel level, const char* format, va_list args) {
  const char* prefix = LogLevelPrefix(level);

  // Standard output takes no lock of its own: callers hold the logging lock.
  // Each line is flushed so that it is not lost when an assertion aborts the
  // process or when output goes to a pipe. Write errors are ignored.
  //
  // The prefix, the message and the line end go out in one write from a
  // buffer: output of threads that do not hold the logging lock (the
  // application shares the C runtime's standard output) cannot land inside
  // the line, and the flush is the only one with every C runtime (Wine's
  // fputc flushes at a line end of its own accord). A message too long for
  // the buffer is written in three parts.
  const size_t prefix_length = std::strlen(prefix);
  char line[kLineBufferSize];
  std::memcpy(line, prefix, prefix_length);
  va_list stdout_args;
  va_copy(stdout_args, args);
  const int message_length = vsnprintf(
      line + prefix_length, sizeof(line) - prefix_length, format, stdout_args);
  va_end(stdout_args);
  if (message_length >= 0 &&
      static_cast<size_t>(message_length) < sizeof(line) - prefix_length) {
    // The terminating NUL's place takes the line end.
    line[prefix_length + message_length] = '\n';
    std::fwrite(line, 1, prefix_length + message_length + 1, stdout);
  } else {
    va_copy(stdout_args, args);
    std::fputs(prefix, stdout);
    std::vfprintf(stdout, format, stdout_args);
    std::fputc('\n', stdout);
    va_end(stdout_args);
  }
  std::fflush(stdout);

  MutexLock lock(PlatformOutputMutex());
  std::memcpy(g_platform_buffer, prefix, prefix_length + 1);
  va_list buffer_args;
  va_copy(buffer_args, args);
  vsnprintf(g_platform_buffer + prefix_length,
            kPlatformBufferSize - 1 - prefix_length, format, buffer_args);
  va_end(buffer_args);
  g_platform_buffer[kPlatformBufferSize - 1] = '\0';
  OutputDebugStringA(g_platform_buffer);
}

}  // namespace firebase
