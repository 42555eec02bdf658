// Process-wide logging of the app core.
//
// One current level, printf-style formatting into a fixed 512-byte buffer,
// and one sink that writes each message behind a level prefix to standard
// output (with a line end) and to the debugger output (without one). Nothing
// is allocated per message: both buffers are static and reused, and a
// message below the current level is dropped before it is formatted. The
// native build's sink (sanitizer and fuzzing runs) writes standard output
// only.
//
// An assert-level message ends the process (C runtime abort) after it has
// been written; it is the app core's assertion mechanism, so no caller
// continues after LogAssert.
//
// Any thread may log. The logging lock (recursive) serialises filtering,
// formatting and writing, so code that runs while it is held may log again.
// Lock order: the logging lock before the platform output lock.
#ifndef QUILLET_BASE_LOG_H_
#define QUILLET_BASE_LOG_H_

#include <cstdarg>
#include <cstddef>

#if defined(__GNUC__)
#define QUILLET_PRINTF_FORMAT(format_index, first_arg) \
  __attribute__((format(printf, format_index, first_arg)))
#else
#define QUILLET_PRINTF_FORMAT(format_index, first_arg)
#endif

namespace firebase {

// Severity of a message; the values index the prefix table.
enum class LogLevel : int {
  Verbose = 0,
  Debug = 1,
  Info = 2,
  Warning = 3,
  Error = 4,
  Assert = 5,
};

// The prefix written before a message of `level` ("WARNING: " and so on).
// `level` must be one of the six values above.
const char* LogLevelPrefix(LogLevel level);

// The process-wide level; messages below it are dropped. Starts at Info.
// Written without a lock; nothing in the program changes it.
void SetLogLevel(LogLevel level);
LogLevel GetLogLevel();

// Filters, formats (at most 510 characters of text; longer output is cut)
// and writes one message. Takes the logging lock. At LogLevel::Assert the
// process ends after the message is written.
void LogMessageV(LogLevel level, const char* format, va_list args);

void LogDebug(const char* format, ...) QUILLET_PRINTF_FORMAT(1, 2);
void LogWarning(const char* format, ...) QUILLET_PRINTF_FORMAT(1, 2);
void LogError(const char* format, ...) QUILLET_PRINTF_FORMAT(1, 2);
// Writes the message and ends the process; never returns.
[[noreturn]] void LogAssert(const char* format, ...)
    QUILLET_PRINTF_FORMAT(1, 2);

// The sink: writes the prefix and the formatted message to standard output
// with a line end, then to the debugger output without one (at most 1023
// bytes in all there). Takes the platform output lock. Callers normally go
// through LogMessageV, which holds the logging lock around this call.
void PlatformLogMessage(LogLevel level, const char* format, va_list args);

class Mutex;
namespace internal {

// The longest standard-output line the sink formats without the heap, its
// line end included.
constexpr size_t kLogLineSize = 1024;

// The sink's standard-output half: writes `prefix`, the formatted message
// and a line end to standard output in one write of the C runtime, then
// flushes, so that output of another thread or process never lands inside
// the line and the line is out before an assertion ends the process. Write
// errors are ignored. Both back ends of PlatformLogMessage call it.
void WriteLogLine(const char* prefix, const char* format, va_list args);

// For tests: the function WriteLogLine hands each finished line to (null:
// the C runtime's standard output); returns the one before. Any thread.
using LogLineWriter = void (*)(const char* bytes, size_t size);
LogLineWriter SetLogLineWriterForTesting(LogLineWriter writer);

// For tests: puts `mutex` in the logging lock's place and returns the lock
// that was there. Only while no other thread logs.
Mutex* ReplaceLogMutexForTesting(Mutex* mutex);

}  // namespace internal

}  // namespace firebase

#endif  // QUILLET_BASE_LOG_H_
