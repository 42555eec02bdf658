#include "heartbeat/heartbeat_file.h"

#include <iterator>
#include <string>

namespace firebase {
namespace heartbeat {
namespace internal {

std::wstring TemporaryPathFor(const std::wstring& path) {
  const size_t separator = path.find_last_of(L"/\\");
  const size_t name_start = separator == std::wstring::npos ? 0 : separator + 1;
  // ASCII, so widened byte by byte; without the terminating NUL.
  const std::wstring prefix(std::begin(kFilePrefix), std::end(kFilePrefix) - 1);
  if (path.compare(name_start, prefix.size(), prefix) != 0) {
    return path + L".tmp";
  }
  // "heartbeats-<key>" becomes "heartbeats.<key>": no longer than the file
  // it replaces, and no app's file, as a sanitised key holds no full stop.
  std::wstring temporary = path;
  temporary[name_start + prefix.size() - 1] = L'.';
  return temporary;
}

}  // namespace internal
}  // namespace heartbeat
}  // namespace firebase
