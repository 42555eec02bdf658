#include "base/log.h"

#include <cstdio>
#include <cstdlib>

#include "base/mutex.h"

namespace firebase {
namespace {

constexpr const char* kLogLevelPrefixes[] = {
    "VERBOSE: ", "DEBUG: ", "INFO: ", "WARNING: ", "ERROR: ", "ASSERT: ",
};

// The formatted text is at most 510 characters: the formatting limit is one
// byte short of the buffer, terminator included.
constexpr size_t kMessageBufferSize = 512;
constexpr size_t kMessageFormatLimit = kMessageBufferSize - 1;

LogLevel g_log_level = LogLevel::Info;

// Created during static initialisation (or by the first message, should one
// arrive earlier) and deliberately never freed, so that threads still logging
// while the process exits never meet a destroyed lock.
Mutex* g_log_mutex = new Mutex(Mutex::Recursive);

// Guarded by g_log_mutex.
char g_message_buffer[kMessageBufferSize];

// Hands a finished text to the sink through the format "%s".
void WriteFinishedText(LogLevel level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  PlatformLogMessage(level, format, args);
  va_end(args);
}

}  // namespace

const char* LogLevelPrefix(LogLevel level) {
  return kLogLevelPrefixes[static_cast<int>(level)];
}

namespace internal {

Mutex* ReplaceLogMutexForTesting(Mutex* mutex) {
  Mutex* const previous = g_log_mutex;
  g_log_mutex = mutex;
  return previous;
}

}  // namespace internal

void SetLogLevel(LogLevel level) { g_log_level = level; }

LogLevel GetLogLevel() { return g_log_level; }

void LogMessageV(LogLevel level, const char* format, va_list args) {
  if (g_log_mutex == nullptr) g_log_mutex = new Mutex(Mutex::Recursive);
  MutexLock lock(*g_log_mutex);
  if (static_cast<int>(level) < static_cast<int>(g_log_level)) return;

  vsnprintf(g_message_buffer, kMessageFormatLimit, format, args);
  // The finished text is never used as a format again.
  WriteFinishedText(level, "%s", g_message_buffer);
  if (level == LogLevel::Assert) std::abort();
}

void LogDebug(const char* format, ...) {
  va_list args;
  va_start(args, format);
  LogMessageV(LogLevel::Debug, format, args);
  va_end(args);
}

void LogWarning(const char* format, ...) {
  va_list args;
  va_start(args, format);
  LogMessageV(LogLevel::Warning, format, args);
  va_end(args);
}

void LogError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  LogMessageV(LogLevel::Error, format, args);
  va_end(args);
}

void LogAssert(const char* format, ...) {
  va_list args;
  va_start(args, format);
  LogMessageV(LogLevel::Assert, format, args);
  va_end(args);
  std::abort();  // Not reached: LogMessageV ends the process at this level.
}

}  // namespace firebase
