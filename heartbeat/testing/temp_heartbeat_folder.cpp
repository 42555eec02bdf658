#include "heartbeat/testing/temp_heartbeat_folder.h"

#include "base/platform_util.h"

namespace quillet {
namespace testing {

TempHeartbeatFolder::TempHeartbeatFolder()
    : folder_utf8_(PathToUtf8(temp_.path()) + "/firebase-heartbeat") {}

std::string TempHeartbeatFolder::FileUtf8(const std::string& app_key) const {
  // The key's full stop goes; every other character stays.
  return folder_utf8_ + "/heartbeats-" + app_key.substr(1);
}

std::wstring WidePath(const std::string& path_utf8) {
#if defined(_WIN32)
  return PathFromUtf8(path_utf8).native();
#else
  return firebase::Utf8ToNative(path_utf8);
#endif
}

}  // namespace testing
}  // namespace quillet
