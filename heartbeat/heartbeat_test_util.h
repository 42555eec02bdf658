// Test helpers of the heartbeat subsystem: file and folder access by UTF-8
// path in the test run's own Wine prefix, and a logger that records what it
// is given.
#ifndef QUILLET_HEARTBEAT_HEARTBEAT_TEST_UTIL_H_
#define QUILLET_HEARTBEAT_HEARTBEAT_TEST_UTIL_H_

#include <cstdarg>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/logger.h"

namespace firebase {
namespace testing {

// The local application-data folder as the shell reports it (UTF-8).
std::string LocalAppDataPath();
// The heartbeat folder below it, as the storage forms it.
std::string HeartbeatFolder();

bool WriteFileBytes(const std::string& path, const std::string& bytes);
std::optional<std::string> ReadFileBytes(const std::string& path);
bool PathExists(const std::string& path);
bool IsDirectory(const std::string& path);
bool MakeFolder(const std::string& path);
// Renames a file or folder; fails when `to` exists.
bool MovePath(const std::string& from, const std::string& to);
// Removes a file, or a folder with everything in it; quiet when missing.
void RemovePath(const std::string& path);
// Names of the entries of a folder, without "." and "..", sorted.
std::vector<std::string> ListFolder(const std::string& path);

// A logger that keeps every message it receives, formatted, as
// "<PREFIX><text>". Thread-safe: the heartbeat job logs from its worker.
class RecordingLogger : public LoggerBase {
 public:
  void SetLogLevel(LogLevel level) override { level_ = level; }
  LogLevel GetLogLevel() const override { return level_; }
  void WriteMessage(LogLevel level, const char* format,
                    va_list args) const override;

  std::vector<std::string> messages() const;
  void Clear();

 private:
  LogLevel level_ = LogLevel::Verbose;
  mutable std::mutex mutex_;
  mutable std::vector<std::string> messages_;
};

}  // namespace testing
}  // namespace firebase

#endif  // QUILLET_HEARTBEAT_HEARTBEAT_TEST_UTIL_H_
