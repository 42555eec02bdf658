#include "app/config_file.h"

#include "base/file_util.h"
#include "base/platform_util.h"

namespace firebase {

bool ReadConfigFile(const char* path_utf8, std::string* contents) {
  if (path_utf8 == nullptr) return false;
  // Lossy: invalid bytes in the name are substituted, not refused.
  const std::wstring path = Utf8ToNative(path_utf8);
  if (path.empty()) return false;
  // Others may read and write the file meanwhile, as _wfsopen's _SH_DENYNO
  // allows; std::string keeps a NUL behind the last byte, so the text is
  // terminated.
  return quillet::ReadWholeFile(path, kMaxConfigFileBytes,
                                quillet::FileSharing::kReadWrite,
                                contents) == quillet::ReadFileStatus::kOk;
}

}  // namespace firebase
