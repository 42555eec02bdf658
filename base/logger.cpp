/*
 * Sends a logger's message through a chain of level checks to LogMessageV. LogError tests the
 * logger's own level, and each Logger::WriteMessage tests its parent's before handing on the same
 * arguments.
 */
#include "base/logger.h"

namespace firebase {

LoggerBase::~LoggerBase() = default;

void LoggerBase::LogError(const char* format, ...) const {
  if (static_cast<int>(LogLevel::Error) < static_cast<int>(GetLogLevel())) {
    return;
  }
  va_list args;
  va_start(args, format);
  WriteMessage(LogLevel::Error, format, args);
  va_end(args);
}

const SystemLogger& SystemLogger::Get() {
  static const SystemLogger* const instance = new SystemLogger();
  return *instance;
}

void SystemLogger::SetLogLevel(LogLevel level) { firebase::SetLogLevel(level); }

LogLevel SystemLogger::GetLogLevel() const { return firebase::GetLogLevel(); }

void SystemLogger::WriteMessage(LogLevel level, const char* format,
                                va_list args) const {
  LogMessageV(level, format, args);
}

// The logger's own level is not tested here, so a direct call bypasses it.
void Logger::WriteMessage(LogLevel level, const char* format,
                          va_list args) const {
  if (static_cast<int>(level) < static_cast<int>(parent_->GetLogLevel())) {
    return;
  }
  parent_->WriteMessage(level, format, args);
}

}  // namespace firebase
