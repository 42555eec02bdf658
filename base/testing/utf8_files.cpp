/*
 * Gives tests file and folder operations on UTF-8 paths by converting each path to a wide string
 * and calling the wide Windows API. Failures show as false, nullopt or an empty result, except in
 * RemovePath, which reports nothing. No state is kept between calls. RemovePath walks a tree with
 * the help of PathExists, IsDirectory and ListFolder.
 */
#include "base/testing/utf8_files.h"

#include <windows.h>
// The shell headers need windows.h first.
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>

#include "base/platform_util.h"

namespace firebase {
namespace testing {
namespace {

std::wstring Wide(const std::string& path) { return Utf8ToNative(path); }

// Closes a file handle at the end of its scope. Copying is deleted because two copies would close
// the same handle twice.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (valid()) CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  // CreateFileW reports failure with INVALID_HANDLE_VALUE, not with null.
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

}  // namespace

std::string LocalAppDataPath() {
  PWSTR path = nullptr;
  std::string result;
  if (SUCCEEDED(
          SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &path))) {
    result = NativeToUtf8(path, wcslen(path));
  }
  // The caller frees the shell's buffer whether or not the call succeeded; CoTaskMemFree accepts
  // null.
  CoTaskMemFree(path);
  return result;
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  // CREATE_ALWAYS empties an existing file, and share mode 0 keeps other openers out until the
  // handle closes.
  Handle file(CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr,
                          CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return false;
  DWORD written = 0;
  // Empty content needs no write, as opening has already left an empty file. A short write counts
  // as failure.
  return bytes.empty() ||
         (WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()),
                    &written, nullptr) &&
          written == bytes.size());
}

std::optional<std::string> ReadFileBytes(const std::string& path) {
  // Sharing for writing lets this read a file that another handle still holds open for writing.
  Handle file(CreateFileW(Wide(path).c_str(), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return std::nullopt;
  std::string bytes;
  char chunk[65536];
  DWORD read = 0;
  while (ReadFile(file.get(), chunk, sizeof(chunk), &read, nullptr) &&
         read > 0) {
    bytes.append(chunk, read);
  }
  return bytes;
}

bool PathExists(const std::string& path) {
  return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsDirectory(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool MakeFolder(const std::string& path) {
  // CreateDirectoryW fails for a folder that exists, which counts as success here; a file of that
  // name does not. Missing parents are not created.
  return CreateDirectoryW(Wide(path).c_str(), nullptr) || IsDirectory(path);
}

bool MovePath(const std::string& from, const std::string& to) {
  return MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), 0) != FALSE;
}

void RemovePath(const std::string& path) {
  if (!PathExists(path)) return;
  if (IsDirectory(path)) {
    // The entries go first, because RemoveDirectoryW refuses a folder that is not empty.
    for (const std::string& name : ListFolder(path))
      RemovePath(path + "/" + name);
    RemoveDirectoryW(Wide(path).c_str());
  } else {
    // DeleteFileW refuses a read-only file, so the attributes are reset first.
    SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(Wide(path).c_str());
  }
}

std::vector<std::string> ListFolder(const std::string& path) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(Wide(path + "/*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = data.cFileName;
    if (name != L"." && name != L"..") names.push_back(NativeToUtf8(name));
  } while (FindNextFileW(find, &data));
  FindClose(find);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace testing
}  // namespace firebase
