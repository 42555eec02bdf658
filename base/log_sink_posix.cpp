// The log sink of the native build: standard output only (there is no
// debugger output to write to).
#include "base/log.h"

namespace firebase {

void PlatformLogMessage(LogLevel level, const char* format, va_list args) {
  // Standard output takes no lock of its own: callers hold the logging lock.
  internal::WriteLogLine(LogLevelPrefix(level), format, args);
}

}  // namespace firebase
