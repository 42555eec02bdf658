#include "dart_app/read_file.h"

#include <cstdio>
#include <memory>

namespace quillet {
namespace dart_app {
namespace {

struct FileCloser {
  void operator()(FILE* file) const { fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

}  // namespace

bool ReadWholeFile(const std::wstring& path, std::string* contents) {
  File file(_wfopen(path.c_str(), L"rb"));
  if (!file) return false;
  contents->clear();
  char buffer[65536];
  size_t count;
  while ((count = fread(buffer, 1, sizeof(buffer), file.get())) > 0) {
    contents->append(buffer, count);
  }
  return !ferror(file.get());
}

}  // namespace dart_app
}  // namespace quillet
