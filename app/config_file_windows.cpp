// The configuration file, read with a UTF-16 path through the C runtime.
#include <share.h>
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/config_file.h"

namespace firebase {
namespace {

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};
using UniqueFile = std::unique_ptr<FILE, FileCloser>;

// UTF-8 to UTF-16; empty for empty input or when the system cannot convert.
// Invalid sequences are replaced rather than rejected (flags 0).
std::wstring Utf8ToWide(const char* text) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (length <= 1) return std::wstring();
  std::wstring wide(static_cast<size_t>(length), L'\0');
  if (MultiByteToWideChar(CP_UTF8, 0, text, -1, &wide[0], length) != length) {
    return std::wstring();
  }
  wide.pop_back();  // the converted terminator
  return wide;
}

}  // namespace

bool ReadConfigFile(const char* path_utf8, std::string* contents) {
  const std::wstring path = Utf8ToWide(path_utf8);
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
