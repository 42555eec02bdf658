// Reading a whole file, as the application reads its channel script and
// its options file. Any thread.
#ifndef QUILLET_DART_APP_READ_FILE_H_
#define QUILLET_DART_APP_READ_FILE_H_

#include <string>

namespace quillet {
namespace dart_app {

// The bytes of the file at `path` (UTF-16), as they are; false when it
// cannot be opened or a read fails.
bool ReadWholeFile(const std::wstring& path, std::string* contents);

}  // namespace dart_app
}  // namespace quillet

#endif  // QUILLET_DART_APP_READ_FILE_H_
