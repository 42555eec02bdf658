// Logger objects over the process-wide logging functions.
//
// SystemLogger is bound to the process-wide level and sink; there is one
// instance, SystemLogger::Get(), alive for the whole process. Logger has a
// level of its own and hands every message that passes it to a parent: each
// app gets one (parent: the system logger, own level Verbose), and the
// heartbeat storage reports its errors through it. A message reaches the
// sink only if it passes every logger on its way and the process-wide level.
//
// Loggers carry no lock; the sink serialises writing. Any thread may log.
#ifndef QUILLET_BASE_LOGGER_H_
#define QUILLET_BASE_LOGGER_H_

#include <cstdarg>

#include "base/log.h"

namespace firebase {

class LoggerBase {
 public:
  virtual ~LoggerBase();

  virtual void SetLogLevel(LogLevel level) = 0;
  virtual LogLevel GetLogLevel() const = 0;
  // Writes one message at `level`; `format` and `args` as for vprintf.
  virtual void WriteMessage(LogLevel level, const char* format,
                            va_list args) const = 0;

  // Writes an error-level message unless this logger's level is above Error.
  void LogError(const char* format, ...) const QUILLET_PRINTF_FORMAT(2, 3);
};

// The process-wide level and sink as a logger.
class SystemLogger : public LoggerBase {
 public:
  // The one instance. Deliberately never destroyed, so that per-app loggers
  // on other threads can use it until the process has ended.
  static const SystemLogger& Get();

  void SetLogLevel(LogLevel level) override;
  LogLevel GetLogLevel() const override;
  void WriteMessage(LogLevel level, const char* format,
                    va_list args) const override;
};

// A logger with a threshold of its own that forwards to a parent.
class Logger : public LoggerBase {
 public:
  // `parent` is not owned and must outlive this logger.
  Logger(const LoggerBase* parent, LogLevel level)
      : parent_(parent), level_(level) {}

  void SetLogLevel(LogLevel level) override { level_ = level; }
  LogLevel GetLogLevel() const override { return level_; }
  // Forwards to the parent when `level` is not below the parent's level.
  void WriteMessage(LogLevel level, const char* format,
                    va_list args) const override;

 private:
  const LoggerBase* parent_;
  LogLevel level_;
};

}  // namespace firebase

#endif  // QUILLET_BASE_LOGGER_H_
