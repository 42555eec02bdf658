// A fake logger for tests of code that logs through a firebase::LoggerBase: it
// keeps every message it receives instead of writing it anywhere.
#ifndef QUILLET_BASE_TESTING_RECORDING_LOGGER_H_
#define QUILLET_BASE_TESTING_RECORDING_LOGGER_H_

#include <cstdarg>
#include <mutex>
#include <string>
#include <vector>

#include "base/logger.h"

namespace quillet {
namespace testing {

// A logger that keeps every message it receives, formatted, as
// "<PREFIX><text>". Thread-safe: the heartbeat job logs from its worker.
class RecordingLogger : public firebase::LoggerBase {
 public:
  void SetLogLevel(firebase::LogLevel level) override { level_ = level; }
  firebase::LogLevel GetLogLevel() const override { return level_; }
  void WriteMessage(firebase::LogLevel level, const char* format,
                    va_list args) const override;

  std::vector<std::string> messages() const;
  void Clear();

 private:
  firebase::LogLevel level_ = firebase::LogLevel::Verbose;
  mutable std::mutex mutex_;
  mutable std::vector<std::string> messages_;
};

}  // namespace testing
}  // namespace quillet

#endif  // QUILLET_BASE_TESTING_RECORDING_LOGGER_H_
