// The Windows back end of the file unit: the Windows file API by UTF-16
// path, and the shell's known folder. Every handle has its owner from
// base/win.
//
// Writes never go through a name that exists already: files are made only
// where no name is, and are renamed or deleted through their own handle.
// A link is not always reported as one (to Wine, a Unix symbolic link to a
// file, or to nothing, is a plain file), so no check for links guards them.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "base/file_calls_windows.h"
#include "base/file_util.h"
#include "base/win/unique_resource.h"

namespace quillet {
namespace internal {

WindowsFileCalls SystemFileCalls() {
  return WindowsFileCalls{&::CreateFileW, &::ReadFile, &::WriteFile,
                          &::FlushFileBuffers, &::SetFileInformationByHandle};
}

namespace {
// The calls the unit makes; only tests put others here.
WindowsFileCalls g_file_calls = SystemFileCalls();
}  // namespace

void SetFileCallsForTesting(const WindowsFileCalls& calls) {
  g_file_calls = calls;
}

}  // namespace internal

namespace {

using internal::g_file_calls;

using quillet::win::UniqueFileHandle;

// How long ReplaceFileContents waits, at most, for another process to let
// go of the file it replaces: 20 tries 50 ms apart.
constexpr int kReplaceAttempts = 20;
constexpr DWORD kReplaceRetryMs = 50;

// How many names of its own a write tries when it takes over the name of
// a temporary file (TakeOverName) before it gives up.
constexpr int kOwnNameAttempts = 8;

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

// A file handle of this unit's, as a FileWriter writes to it.
class HandleFile final : public WritableFile {
 public:
  explicit HandleFile(HANDLE handle) : handle_(handle) {}

  bool Write(const uint8_t* data, size_t size) override {
    while (size > 0) {
      DWORD written = 0;
      if (!g_file_calls.write_file(handle_, data, Chunk(size), &written,
                                   nullptr) ||
          written == 0) {
        return false;
      }
      data += written;
      size -= written;
    }
    return true;
  }

 private:
  HANDLE handle_;  // not owned
};

// A new file at `path`, made only where no name exists yet (CREATE_NEW
// never opens or follows what is there, a link included), open to this
// handle alone: for writing, and for renaming or deleting through the
// handle, never again by name. Write-through, so that its rename is on the
// disk when the call returns, as MOVEFILE_WRITE_THROUGH makes a move.
UniqueFileHandle CreateNewFile(const std::wstring& path) {
  return UniqueFileHandle(g_file_calls.create_file(
      path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr));
}

// Gives the open `file` the name `path`, replacing whatever has it: a file,
// or a link as itself (a rename never follows one).
bool RenameOpenFile(HANDLE file, const std::wstring& path) {
  const size_t name_bytes = path.size() * sizeof(wchar_t);
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + name_bytes);
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(name_bytes);
  std::memcpy(rename->FileName, path.data(), name_bytes);
  return g_file_calls.set_file_information(file, FileRenameInfo, rename,
                                           static_cast<DWORD>(buffer.size())) !=
         0;
}

// Deletes the open `file` when its handle closes: the file this handle
// made, whatever its name now leads to.
void DeleteOpenFile(HANDLE file) {
  FILE_DISPOSITION_INFO disposition = {};
  disposition.DeleteFile = TRUE;
  // On failure a temporary file stays behind; the next write takes its name
  // over.
  g_file_calls.set_file_information(file, FileDispositionInfo, &disposition,
                                    sizeof(disposition));
}

// The temporary file at `path` when that name is taken already: by what an
// ended process left there, or by a link. Nothing is opened or deleted
// through the name (a link to a file looks like a plain file on some file
// systems, and deleting through it would delete what it leads to): a new
// file made under a name of this process's own is renamed over it. Fails
// while another writer holds the name open.
UniqueFileHandle TakeOverName(const std::wstring& path) {
  const std::wstring own_prefix =
      path + L"." + std::to_wstring(GetCurrentProcessId()) + L"-";
  for (int attempt = 0; attempt < kOwnNameAttempts; ++attempt) {
    UniqueFileHandle file =
        CreateNewFile(own_prefix + std::to_wstring(attempt));
    if (!file.is_valid()) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      return UniqueFileHandle();
    }
    if (RenameOpenFile(file.get(), path)) return file;
    DeleteOpenFile(file.get());
    return UniqueFileHandle();
  }
  return UniqueFileHandle();
}

}  // namespace

bool TouchFile(const std::wstring& path) {
  if (path.empty()) return false;
  // An empty file only where no name exists yet: CREATE_NEW never creates
  // a file where a link leads.
  const UniqueFileHandle created(g_file_calls.create_file(
      path.c_str(), FILE_APPEND_DATA, kShareAll, nullptr, CREATE_NEW,
      FILE_ATTRIBUTE_NORMAL, nullptr));
  if (created.is_valid()) return true;
  if (GetLastError() != ERROR_FILE_EXISTS) return false;
  // An existing name stays as it is; it must open for appending, which
  // changes nothing and creates nothing.
  const UniqueFileHandle existing(g_file_calls.create_file(
      path.c_str(), FILE_APPEND_DATA, kShareAll, nullptr, OPEN_EXISTING,
      FILE_ATTRIBUTE_NORMAL, nullptr));
  return existing.is_valid();
}

ReadFileStatus ReadWholeFile(const std::wstring& path, size_t max_size,
                             FileSharing sharing, std::string* contents) {
  contents->clear();
  if (path.empty()) return ReadFileStatus::kCannotOpen;
  UniqueFileHandle file(g_file_calls.create_file(
      path.c_str(), GENERIC_READ, ShareMode(sharing), nullptr, OPEN_EXISTING,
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
    if (!g_file_calls.read_file(file.get(), &(*contents)[total],
                                Chunk(contents->size() - total), &read,
                                nullptr)) {
      contents->clear();
      return ReadFileStatus::kReadFailed;
    }
    if (read == 0) break;
    total += read;
  }
  if (total < contents->size()) {
    contents->resize(total);
    return ReadFileStatus::kShortRead;
  }
  return ReadFileStatus::kOk;
}

ReplaceFileStatus ReplaceFileContents(const std::wstring& path,
                                      const std::wstring& temporary_path,
                                      const uint8_t* data, size_t size,
                                      const FileWriter& writer) {
  if (path.empty() || temporary_path.empty()) {
    return ReplaceFileStatus::kCannotCreate;
  }
  // Held open, unshared, until it has been renamed: a second process
  // writing the same file at the same moment can neither open it nor take
  // its name over, and fails instead of mixing its bytes into ours.
  UniqueFileHandle file = CreateNewFile(temporary_path);
  if (!file.is_valid() && GetLastError() == ERROR_FILE_EXISTS) {
    file = TakeOverName(temporary_path);
  }
  if (!file.is_valid()) return ReplaceFileStatus::kCannotCreate;

  // The bytes reach the disk before the name does, so that a crash after
  // the rename cannot leave an empty or partial file under the real name.
  HandleFile writable(file.get());
  if (!writer(writable, data, size) ||
      !g_file_calls.flush_file_buffers(file.get())) {
    DeleteOpenFile(file.get());
    return ReplaceFileStatus::kWriteFailed;
  }
  // A file that another process holds open (a reader, a virus scanner, an
  // indexer) cannot be replaced until it lets go, which is usually a matter
  // of milliseconds: the rename is tried again for a while before the
  // replacement counts as failed.
  for (int attempt = 1;; ++attempt) {
    if (RenameOpenFile(file.get(), path)) return ReplaceFileStatus::kOk;
    const DWORD error = GetLastError();
    const DWORD attributes = GetFileAttributesW(path.c_str());
    const bool held_open =
        (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) &&
        attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    if (!held_open || attempt == kReplaceAttempts) {
      DeleteOpenFile(file.get());
      return ReplaceFileStatus::kReplaceFailed;
    }
    Sleep(kReplaceRetryMs);
  }
}

}  // namespace quillet
