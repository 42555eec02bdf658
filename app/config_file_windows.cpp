// The configuration file, read with a UTF-16 path through the C runtime.
#include <share.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/config_file.h"
#include "base/win/utf16.h"

namespace firebase {
namespace {

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};
using UniqueFile = std::unique_ptr<FILE, FileCloser>;

}  // namespace

bool ReadConfigFile(const char* path_utf8, std::string* contents) {
  if (path_utf8 == nullptr) return false;
  // Lossy: invalid bytes in the name are substituted, not refused.
  const std::wstring path = quillet::win::Utf8ToUtf16Lossy(path_utf8);
  if (path.empty()) return false;
  // _SH_DENYNO: the file may be open elsewhere for reading or writing.
  UniqueFile file(_wfsopen(path.c_str(), L"rb", _SH_DENYNO));
  if (!file) return false;

  if (_fseeki64(file.get(), 0, SEEK_END) != 0) return false;
  const long long size = _ftelli64(file.get());
  if (size < 0 || size > static_cast<long long>(kMaxConfigFileBytes)) {
    return false;
  }
  if (_fseeki64(file.get(), 0, SEEK_SET) != 0) return false;

  // std::string keeps a NUL behind its last byte, so the text is terminated.
  contents->assign(static_cast<size_t>(size), '\0');
  if (size == 0) return true;
  return std::fread(&(*contents)[0], 1, contents->size(), file.get()) ==
         contents->size();
}

}  // namespace firebase
