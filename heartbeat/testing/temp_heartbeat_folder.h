// Test helpers of the heartbeat subsystem.
#ifndef QUILLET_HEARTBEAT_TESTING_TEMP_HEARTBEAT_FOLDER_H_
#define QUILLET_HEARTBEAT_TESTING_TEMP_HEARTBEAT_FOLDER_H_

#include <filesystem>
#include <string>

#include "base/testing/files.h"
#include "base/testing/recording_logger.h"

namespace quillet {
namespace testing {

// A heartbeat folder of the test's own, for the storage's folder seam: a
// folder "firebase-heartbeat" in a new temporary folder, so that no test
// touches the user's local application-data folder. The heartbeat folder
// itself does not exist until a storage creates it; all of it goes with the
// object.
class TempHeartbeatFolder {
 public:
  TempHeartbeatFolder();

  // The folder as the storage takes and reports it (UTF-8).
  const std::string& utf8() const { return folder_utf8_; }
  // The UTF-8 path of the file that the storage keeps for `app_key`, whose
  // characters the tests choose to survive sanitising, but for the leading
  // full stop.
  std::string FileUtf8(const std::string& app_key) const;

 private:
  ScopedTempDir temp_;
  std::string folder_utf8_;
};

// The wide path that the storage keeps for the UTF-8 path `path_utf8`: the
// system's path on Windows (UTF-16), one code point per element natively.
std::wstring WidePath(const std::string& path_utf8);

}  // namespace testing
}  // namespace quillet

#endif  // QUILLET_HEARTBEAT_TESTING_TEMP_HEARTBEAT_FOLDER_H_
