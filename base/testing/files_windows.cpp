// The Windows half of the test files: wide paths and the Windows file API.
#include "base/testing/files.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <climits>

#include "base/win/module_path.h"
#include "base/win/unique_resource.h"
#include "base/win/utf16.h"

namespace quillet {
namespace testing {

using quillet::win::UniqueFileHandle;
using quillet::win::UniqueFindHandle;

namespace {

// Names of the entries of a folder, without "." and "..", in the system's
// order.
std::vector<std::wstring> FolderEntries(const std::filesystem::path& path) {
  // The names are gathered in full and returned by value, so the search is over before a caller
  // such as RemovePath starts deleting entries.
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  UniqueFindHandle find(FindFirstFileW((path / L"*").c_str(), &data));
  if (!find) return names;
  // FindFirstFileW has already filled `data` with the first entry, so the body runs once before
  // FindNextFileW moves on.
  do {
    const std::wstring name = data.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(find.get(), &data));
  return names;
}

// The Unix path of `path` on Wine (UTF-8); empty elsewhere, or when its
// folder does not exist.
std::string UnixPath(const std::filesystem::path& path) {
  using UnixFileName = char*(CDECL*)(LPCWSTR);
  static const auto unix_file_name =
      reinterpret_cast<UnixFileName>(reinterpret_cast<void*>(GetProcAddress(
          GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (unix_file_name == nullptr) return std::string();
  char* converted = unix_file_name(path.c_str());
  if (converted == nullptr) return std::string();
  std::string unix_path(converted);
  HeapFree(GetProcessHeap(), 0, converted);
  return unix_path;
}

// Runs the shell script `script` on Wine's Unix side with `arguments` (Unix
// paths) as $1, $2 ...; true when it ran to its end, where it writes "ok"
// to the file named by its last argument (Wine tells no exit code of a Unix
// program).
bool RunUnixScript(const std::string& script,
                   std::vector<std::string> arguments) {
  const ScopedTempDir temp;
  const std::filesystem::path script_file = temp.path() / "script.sh";
  const std::filesystem::path status_file = temp.path() / "status";
  if (!WriteFileBytes(script_file, script + " && echo ok > \"$" +
                                       std::to_string(arguments.size() + 1) +
                                       "\"\n")) {
    return false;
  }
  const std::string unix_script = UnixPath(script_file);
  const std::string unix_status = UnixPath(status_file);
  if (unix_script.empty() || unix_status.empty()) return false;
  arguments.push_back(unix_status);
  std::string command = "/bin/sh \"" + unix_script + "\"";
  for (const std::string& argument : arguments) {
    if (argument.empty() || argument.find('"') != std::string::npos) {
      return false;
    }
    command += " \"" + argument + "\"";
  }
  std::wstring command_line = quillet::win::Utf8ToUtf16Lossy(command);
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0,
                      nullptr, nullptr, &startup, &process)) {
    return false;
  }
  const quillet::win::UniqueHandle process_handle(process.hProcess);
  const quillet::win::UniqueHandle thread_handle(process.hThread);
  WaitForSingleObject(process_handle.get(), 30000);
  // The status file appears once the script's commands succeeded.
  const ULONGLONG deadline = GetTickCount64() + 30000;
  while (!ReadFileBytes(status_file)) {
    if (GetTickCount64() >= deadline) return false;
    Sleep(10);
  }
  return true;
}

}  // namespace

ScopedTempDir::ScopedTempDir() {
  // Shared by every ScopedTempDir in the process, so two alive at once get different numbers; the
  // first one tried is 1.
  static std::atomic<unsigned> counter{0};
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  const std::string prefix =
      "quillet-test-" + std::to_string(GetCurrentProcessId()) + "-";
  // A name left behind by an earlier process of the same id is skipped.
  do {
    // create_directory returns false for a folder that already exists, which tries the next
    // number; other failures throw and so end the loop.
    path_ = base / (prefix + std::to_string(++counter));
  } while (!std::filesystem::create_directory(path_));
}

ScopedTempDir::~ScopedTempDir() { RemovePath(path_); }

std::filesystem::path PathFromUtf8(std::string_view path_utf8) {
  return std::filesystem::path(quillet::win::Utf8ToUtf16Lossy(path_utf8));
}

std::string PathToUtf8(const std::filesystem::path& path) {
  return quillet::win::Utf16ToUtf8Lossy(path.native());
}

std::filesystem::path ExecutableDirectory() {
  return std::filesystem::path(quillet::win::ExecutableFolder());
}

bool WriteFileBytes(const std::filesystem::path& path, std::string_view bytes) {
  // CREATE_ALWAYS empties an existing file, so empty `bytes` skip the loop and leave a file of
  // length zero.
  UniqueFileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  while (!bytes.empty()) {
    // WriteFile takes a 32-bit count, so large content goes in pieces: 3,000,000,000 bytes are
    // written as 2,147,483,647 and then 852,516,353.
    const DWORD chunk =
        static_cast<DWORD>(std::min<size_t>(bytes.size(), INT_MAX));
    DWORD written = 0;
    // A successful write of zero bytes counts as failure, since `bytes` would never shrink and the
    // loop would not end.
    if (!WriteFile(file.get(), bytes.data(), chunk, &written, nullptr) ||
        written == 0) {
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

bool PathExists(const std::filesystem::path& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsDirectory(const std::filesystem::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool MakeFolder(const std::filesystem::path& path) {
  // CreateDirectoryW also fails when the name is taken; IsDirectory then accepts an existing
  // folder but not a file.
  return CreateDirectoryW(path.c_str(), nullptr) || IsDirectory(path);
}

void RemovePath(const std::filesystem::path& path) {
  if (path.empty()) return;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    // A link to a folder goes alone; what it points to is not ours.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
      for (const std::wstring& name : FolderEntries(path)) {
        RemovePath(path / name);
      }
    }
    // Succeeds only on an empty folder, so the entries go first, and one that could not be removed
    // keeps its parents too.
    RemoveDirectoryW(path.c_str());
  } else {
    // DeleteFileW refuses read-only files.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(path.c_str());
  }
}

std::vector<std::string> ListFolder(const std::filesystem::path& path) {
  std::vector<std::string> names;
  for (const std::wstring& name : FolderEntries(path)) {
    names.push_back(quillet::win::Utf16ToUtf8Lossy(name));
  }
  // Sorted after conversion because UTF-16 order differs: U+1F600 (D83D DE00) comes before U+FF5E
  // there, but after it in UTF-8 (F0 against EF).
  std::sort(names.begin(), names.end());
  return names;
}

bool MakeSymbolicLink(const std::filesystem::path& target,
                      const std::filesystem::path& link) {
  const std::string unix_target = UnixPath(target);
  const std::string unix_link = UnixPath(link);
  if (unix_target.empty() || unix_link.empty()) return false;
  return RunUnixScript("ln -sn -- \"$1\" \"$2\"", {unix_target, unix_link});
}

bool RemoveSymbolicLink(const std::filesystem::path& link) {
  const std::string unix_link = UnixPath(link);
  if (unix_link.empty()) return false;
  return RunUnixScript("rm -f -- \"$1\"", {unix_link});
}

}  // namespace testing
}  // namespace quillet
