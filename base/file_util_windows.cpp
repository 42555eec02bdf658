// The Windows back end of the file unit: the Windows file API by UTF-16
// path, and the shell's known folder. Every handle has its owner from
// base/win.
#include <windows.h>
// The shell headers need windows.h first.
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <limits>
#include <string>

#include "base/file_util.h"
#include "base/win/unique_resource.h"

namespace quillet {
namespace {

using quillet::win::UniqueCoTaskMemBuffer;
using quillet::win::UniqueFileHandle;

// How long ReplaceFileContents waits, at most, for another process to let
// go of the file it replaces: 20 tries 50 ms apart.
constexpr int kReplaceAttempts = 20;
constexpr DWORD kReplaceRetryMs = 50;

// Shared for reading, writing and deletion, so that another reader never
// blocks the replacement of the file.
constexpr DWORD kShareAll =
    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

DWORD ShareMode(FileSharing sharing) {
  switch (sharing) {
    case FileSharing::kReadWrite:
      // What _wfsopen's _SH_DENYNO asks for.
      return FILE_SHARE_READ | FILE_SHARE_WRITE;
    case FileSharing::kReadWriteDelete:
      return kShareAll;
  }
  return FILE_SHARE_READ | FILE_SHARE_WRITE;
}

// The most one ReadFile or WriteFile call moves.
DWORD Chunk(size_t size) {
  return static_cast<DWORD>(
      std::min<size_t>(size, std::numeric_limits<DWORD>::max()));
}

// Whether the open `file` is a file of its own: no reparse point (a
// symbolic link or junction) and no second name (a hard link).
bool IsPlainFile(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION information;
  return GetFileInformationByHandle(file, &information) &&
         (information.dwFileAttributes &
          (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) == 0 &&
         information.nNumberOfLinks == 1;
}

// Removes what an ended process left under `path`: opened as itself (a
// link is not followed), alone and deleted on close. False when something
// there cannot go, such as the file of a writer still at work, which keeps
// it open.
bool RemoveLeftover(const std::wstring& path) {
  UniqueFileHandle leftover(CreateFileW(
      path.c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
      FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  if (leftover.is_valid()) return true;
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace

bool TouchFile(const std::wstring& path) {
  if (path.empty()) return false;
  // The name itself is opened, never what a link in its place points at.
  UniqueFileHandle file(CreateFileW(
      path.c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES, kShareAll, nullptr,
      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
      nullptr));
  return file.is_valid() && IsPlainFile(file.get());
}

ReadFileStatus ReadWholeFile(const std::wstring& path, size_t max_size,
                             FileSharing sharing, std::string* contents) {
  contents->clear();
  if (path.empty()) return ReadFileStatus::kCannotOpen;
  UniqueFileHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                                    ShareMode(sharing), nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.is_valid()) return ReadFileStatus::kCannotOpen;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0) {
    return ReadFileStatus::kUnknownSize;
  }
  if (static_cast<unsigned long long>(size.QuadPart) > max_size) {
    return ReadFileStatus::kTooLarge;
  }
  contents->resize(static_cast<size_t>(size.QuadPart));
  size_t total = 0;
  while (total < contents->size()) {
    DWORD read = 0;
    if (!ReadFile(file.get(), &(*contents)[total],
                  Chunk(contents->size() - total), &read, nullptr) ||
        read == 0) {
      break;
    }
    total += read;
  }
  if (total < contents->size()) {
    contents->resize(total);
    return ReadFileStatus::kShortRead;
  }
  return ReadFileStatus::kOk;
}

bool WriteToFile(NativeFile file, const uint8_t* data, size_t size) {
  while (size > 0) {
    DWORD written = 0;
    if (!WriteFile(static_cast<HANDLE>(file), data, Chunk(size), &written,
                   nullptr) ||
        written == 0) {
      return false;
    }
    data += written;
    size -= written;
  }
  return true;
}

ReplaceFileStatus ReplaceFileContents(const std::wstring& path,
                                      const std::wstring& temporary_path,
                                      const uint8_t* data, size_t size,
                                      const FileWriter& writer) {
  if (path.empty() || temporary_path.empty()) {
    return ReplaceFileStatus::kCannotCreate;
  }
  // Made afresh, never opened through a link left in its place. Shared for
  // deletion only, and held open until the file has been moved: a second
  // process writing the same file at the same moment can neither remove
  // nor open it, and fails instead of mixing its bytes into ours.
  if (!RemoveLeftover(temporary_path)) return ReplaceFileStatus::kCannotCreate;
  UniqueFileHandle file(CreateFileW(
      temporary_path.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
      CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
      nullptr));
  if (!file.is_valid()) return ReplaceFileStatus::kCannotCreate;

  // The bytes reach the disk before the name does, so that a crash after
  // the move cannot leave an empty or partial file under the real name.
  // On failure the temporary file is deleted; it goes when the handle is
  // closed on return.
  if (!writer(file.get(), data, size) || !FlushFileBuffers(file.get())) {
    DeleteFileW(temporary_path.c_str());
    return ReplaceFileStatus::kWriteFailed;
  }
  // A file that another process holds open (a reader, a virus scanner, an
  // indexer) cannot be replaced until it lets go, which is usually a matter
  // of milliseconds: the move is tried again for a while before the
  // replacement counts as failed.
  for (int attempt = 1;; ++attempt) {
    if (MoveFileExW(temporary_path.c_str(), path.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return ReplaceFileStatus::kOk;
    }
    const DWORD error = GetLastError();
    const DWORD attributes = GetFileAttributesW(path.c_str());
    const bool held_open =
        (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) &&
        attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    if (!held_open || attempt == kReplaceAttempts) {
      DeleteFileW(temporary_path.c_str());
      return ReplaceFileStatus::kReplaceFailed;
    }
    Sleep(kReplaceRetryMs);
  }
}

std::wstring LocalAppDataFolder(std::string* out_error) {
  // The buffer is freed whether or not the call succeeded.
  UniqueCoTaskMemBuffer<PWSTR> shell_path;
  const HRESULT result =
      SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, shell_path.put());
  if (FAILED(result)) {
    if (out_error != nullptr) {
      *out_error =
          "Failed to find the local application data directory (error "
          "code: " +
          std::to_string(static_cast<long>(result)) + ")";
    }
    return std::wstring();
  }
  return shell_path ? std::wstring(shell_path.get()) : std::wstring();
}

namespace internal {

CreateFolderResult CreateFolder(const std::wstring& path) {
  if (CreateDirectoryW(path.c_str(), nullptr)) {
    return CreateFolderResult::kFolder;
  }
  if (GetLastError() != ERROR_ALREADY_EXISTS) {
    return CreateFolderResult::kFailed;
  }
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return CreateFolderResult::kFailed;
  }
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return CreateFolderResult::kLink;
  }
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
             ? CreateFolderResult::kFolder
             : CreateFolderResult::kNotAFolder;
}

}  // namespace internal
}  // namespace quillet
