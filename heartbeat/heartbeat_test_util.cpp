#include "heartbeat/heartbeat_test_util.h"

namespace firebase {
namespace testing {

std::string HeartbeatFolder() {
  return LocalAppDataPath() + "/firebase-heartbeat";
}

}  // namespace testing
}  // namespace firebase
