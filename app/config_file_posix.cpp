// The configuration file of the native build, read by its UTF-8 path
// through the C runtime.
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/config_file.h"
#include "base/platform_util.h"

namespace firebase {
namespace {

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};
using UniqueFile = std::unique_ptr<FILE, FileCloser>;

}  // namespace

bool ReadConfigFile(const char* path_utf8, std::string* contents) {
  if (path_utf8 == nullptr) return false;
  // Lossy, as on Windows: invalid bytes in the name are substituted, not
  // refused.
  const std::string path = NativeToUtf8(Utf8ToNative(path_utf8));
  if (path.empty()) return false;
  UniqueFile file(std::fopen(path.c_str(), "rb"));
  if (!file) return false;
  // A folder opens for reading here, unlike on Windows; it is no file.
  struct stat status;
  if (fstat(fileno(file.get()), &status) != 0 || !S_ISREG(status.st_mode)) {
    return false;
  }

  if (fseeko(file.get(), 0, SEEK_END) != 0) return false;
  const off_t size = ftello(file.get());
  if (size < 0 || size > static_cast<off_t>(kMaxConfigFileBytes)) {
    return false;
  }
  if (fseeko(file.get(), 0, SEEK_SET) != 0) return false;

  // std::string keeps a NUL behind its last byte, so the text is terminated.
  contents->assign(static_cast<size_t>(size), '\0');
  if (size == 0) return true;
  return std::fread(&(*contents)[0], 1, contents->size(), file.get()) ==
         contents->size();
}

}  // namespace firebase
