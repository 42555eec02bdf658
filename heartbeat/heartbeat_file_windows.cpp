#include <windows.h>

#include <algorithm>
#include <limits>

#include "base/win/unique_resource.h"
#include "heartbeat/heartbeat_file.h"

namespace firebase {
namespace heartbeat {
namespace internal {
namespace {

using quillet::win::UniqueFileHandle;

// Shared for reading, writing and deletion, so that another reader never
// blocks the replacement of the file.
constexpr DWORD kShareAll =
    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

bool TouchFile(const std::wstring& path) {
  if (path.empty()) return false;
  UniqueFileHandle file(CreateFileW(path.c_str(), FILE_APPEND_DATA, kShareAll,
                                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                    nullptr));
  return file.is_valid();
}

ReadFileStatus ReadWholeFile(const std::wstring& path, size_t max_size,
                             std::vector<uint8_t>* bytes, bool* complete) {
  bytes->clear();
  *complete = false;
  if (path.empty()) return ReadFileStatus::kCannotOpen;
  UniqueFileHandle file(CreateFileW(path.c_str(), GENERIC_READ, kShareAll,
                                    nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.is_valid()) return ReadFileStatus::kCannotOpen;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0) {
    return ReadFileStatus::kUnknownSize;
  }
  if (static_cast<unsigned long long>(size.QuadPart) > max_size) {
    return ReadFileStatus::kTooLarge;
  }
  bytes->resize(static_cast<size_t>(size.QuadPart));
  size_t total = 0;
  while (total < bytes->size()) {
    DWORD read = 0;
    const DWORD wanted = static_cast<DWORD>(bytes->size() - total);
    if (!ReadFile(file.get(), bytes->data() + total, wanted, &read, nullptr) ||
        read == 0) {
      break;
    }
    total += read;
  }
  *complete = total == bytes->size();
  bytes->resize(total);
  return ReadFileStatus::kOk;
}

bool WriteToFile(void* file, const uint8_t* data, size_t size) {
  while (size > 0) {
    const DWORD chunk = static_cast<DWORD>(
        std::min<size_t>(size, std::numeric_limits<DWORD>::max()));
    DWORD written = 0;
    if (!WriteFile(static_cast<HANDLE>(file), data, chunk, &written, nullptr) ||
        written == 0) {
      return false;
    }
    data += written;
    size -= written;
  }
  return true;
}

ReplaceFileStatus ReplaceFileContents(const std::wstring& path,
                                      const uint8_t* data, size_t size,
                                      const FileWriter& writer) {
  if (path.empty()) return ReplaceFileStatus::kCannotCreate;
  const std::wstring temporary = TemporaryPathFor(path);
  // Shared for deletion only, and held open until the file has been moved:
  // a second process writing the same app's file at the same moment fails
  // to open it instead of mixing its bytes into ours. CREATE_ALWAYS takes
  // over a temporary file that an ended process left behind.
  UniqueFileHandle file(CreateFileW(temporary.c_str(), GENERIC_WRITE,
                                    FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.is_valid()) return ReplaceFileStatus::kCannotCreate;

  // The bytes reach the disk before the name does, so that a crash after
  // the move cannot leave an empty or partial file under the real name.
  // On failure the temporary file is deleted; it goes when the handle is
  // closed on return.
  if (!writer(file.get(), data, size) || !FlushFileBuffers(file.get())) {
    DeleteFileW(temporary.c_str());
    return ReplaceFileStatus::kWriteFailed;
  }
  if (!MoveFileExW(temporary.c_str(), path.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileW(temporary.c_str());
    return ReplaceFileStatus::kReplaceFailed;
  }
  return ReplaceFileStatus::kOk;
}

}  // namespace internal
}  // namespace heartbeat
}  // namespace firebase
