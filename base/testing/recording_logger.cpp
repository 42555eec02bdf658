/*
 * Formats each logged message into one string and appends it to a list that tests copy out or
 * empty; all three methods hold the same mutex while they touch that list.
 */
#include "base/testing/recording_logger.h"

#include <cstdio>

namespace quillet {
namespace testing {

void RecordingLogger::WriteMessage(firebase::LogLevel level, const char* format,
                                   va_list args) const {
  char text[2048];
  // A text longer than 2047 characters is cut there, since the last byte is kept for the NUL.
  vsnprintf(text, sizeof(text), format, args);
  std::lock_guard<std::mutex> lock(mutex_);
  messages_.push_back(std::string(LogLevelPrefix(level)) + text);
}

std::vector<std::string> RecordingLogger::messages() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return messages_;
}

void RecordingLogger::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  messages_.clear();
}

}  // namespace testing
}  // namespace quillet
