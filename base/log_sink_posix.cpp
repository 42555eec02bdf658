// The log sink of the native build: standard output only (there is no
// debugger output to write to).
#include <cstdio>

#include "base/log.h"

namespace firebase {

void PlatformLogMessage(LogLevel level, const char* format, va_list args) {
  // Standard output takes no lock of its own: callers hold the logging lock.
  // Each line is flushed so that it is not lost when an assertion aborts the
  // process or when output goes to a pipe. Write errors are ignored.
  va_list stdout_args;
  va_copy(stdout_args, args);
  std::fputs(LogLevelPrefix(level), stdout);
  std::vfprintf(stdout, format, stdout_args);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  va_end(stdout_args);
}

}  // namespace firebase
