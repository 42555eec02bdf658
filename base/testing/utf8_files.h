// Test helpers: file and folder access by UTF-8 path, as the app core and
// the heartbeat name their files.
#ifndef QUILLET_BASE_TESTING_UTF8_FILES_H_
#define QUILLET_BASE_TESTING_UTF8_FILES_H_

#include <optional>
#include <string>
#include <vector>

namespace firebase {
namespace testing {

// The local application-data folder as the shell reports it (UTF-8).
std::string LocalAppDataPath();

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

}  // namespace testing
}  // namespace firebase

#endif  // QUILLET_BASE_TESTING_UTF8_FILES_H_
