// Reading a configuration file whole, by UTF-8 path.
//
// Internal to the app core, and portable: the file is read through the
// file unit (base/file_util.h), which opens it for binary reading with
// sharing allowed, so other readers and writers are not locked out while it
// is read (the C runtime's _SH_DENYNO). Any thread may call it.
#ifndef QUILLET_APP_CONFIG_FILE_H_
#define QUILLET_APP_CONFIG_FILE_H_

#include <cstddef>
#include <string>

namespace firebase {

// Configuration files larger than this are not read.
constexpr size_t kMaxConfigFileBytes = 512000;

// Reads the whole file at `path_utf8` into `contents`. Returns false when it
// cannot be opened, its size cannot be determined or exceeds
// kMaxConfigFileBytes, or fewer bytes than its size could be read; then
// `contents` is unspecified.
bool ReadConfigFile(const char* path_utf8, std::string* contents);

}  // namespace firebase

#endif  // QUILLET_APP_CONFIG_FILE_H_
