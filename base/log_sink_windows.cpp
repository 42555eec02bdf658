// The log sink: standard output and the Windows debugger output.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "base/log.h"
#include "base/mutex.h"

namespace firebase {
namespace {

constexpr size_t kPlatformBufferSize = 1024;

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
  const size_t prefix_length = std::strlen(prefix);

  // Standard output takes no lock of its own: callers hold the logging lock.
  internal::WriteLogLine(prefix, format, args);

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
