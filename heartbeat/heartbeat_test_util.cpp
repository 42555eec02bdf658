#include "heartbeat/heartbeat_test_util.h"

namespace firebase {
namespace testing {

TempHeartbeatFolder::TempHeartbeatFolder()
    : folder_utf8_(PathToUtf8(temp_.path()) + "/firebase-heartbeat") {}

std::string TempHeartbeatFolder::FileUtf8(const std::string& app_key) const {
  // The key's full stop goes; every other character stays.
  return folder_utf8_ + "/heartbeats-" + app_key.substr(1);
}

}  // namespace testing
}  // namespace firebase
