// Test helpers of the heartbeat subsystem.
#ifndef QUILLET_HEARTBEAT_HEARTBEAT_TEST_UTIL_H_
#define QUILLET_HEARTBEAT_HEARTBEAT_TEST_UTIL_H_

#include <string>

#include "base/testing/recording_logger.h"
#include "base/testing/utf8_files.h"

namespace firebase {
namespace testing {

// The heartbeat folder below the local application-data folder, as the
// storage forms it (UTF-8).
std::string HeartbeatFolder();

}  // namespace testing
}  // namespace firebase

#endif  // QUILLET_HEARTBEAT_HEARTBEAT_TEST_UTIL_H_
