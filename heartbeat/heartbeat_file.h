// File access of the heartbeat storage by UTF-16 path: create-if-missing,
// whole-file reads, and whole-file replacement that never leaves a reader a
// half-written file. Internal to the heartbeat subsystem; any thread, no
// locks (the storage calls it from one worker thread per file). The native
// build (heartbeat_file_posix.cpp) opens the UTF-8 form of the path, which
// holds code points there.
#ifndef QUILLET_HEARTBEAT_HEARTBEAT_FILE_H_
#define QUILLET_HEARTBEAT_HEARTBEAT_FILE_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace firebase {
namespace heartbeat {
namespace internal {

// Opens `path` for appending without sharing restrictions, creating an empty
// file when there is none, and closes it again, writing nothing.
bool TouchFile(const std::wstring& path);

enum class ReadFileStatus {
  kOk,           // `bytes` holds what could be read; see `complete`
  kCannotOpen,   // missing, a folder, or not accessible
  kUnknownSize,  // the size could not be determined
  kTooLarge,     // more than the caller's limit; nothing was read
};

// Reads the whole file at `path` if it holds at most `max_size` bytes.
// `complete` is false when the read failed or delivered fewer bytes than
// the file's size.
ReadFileStatus ReadWholeFile(const std::wstring& path, size_t max_size,
                             std::vector<uint8_t>* bytes, bool* complete);

// Writes `size` bytes to the open file `file` (a Windows HANDLE, natively a
// file descriptor); true when all were written.
using FileWriter =
    std::function<bool(void* file, const uint8_t* data, size_t size)>;
// The writer used outside tests: WriteFile until every byte is written.
bool WriteToFile(void* file, const uint8_t* data, size_t size);

enum class ReplaceFileStatus {
  kOk,
  kCannotCreate,   // the temporary file could not be created
  kWriteFailed,    // writing or flushing the temporary file failed
  kReplaceFailed,  // it could not be moved over `path`
};

// The start of every heartbeat file's name; the sanitised app key follows.
constexpr char kFilePrefix[] = "heartbeats-";

// The temporary file beside `path` that ReplaceFileContents writes first.
// For a heartbeat file, "heartbeats-<key>", it is "heartbeats.<key>" in the
// same folder: no longer than the file it replaces, so that a name at the
// file system's length limit can still be rewritten, and never another
// app's heartbeat file, since a sanitised key holds no full stop. Any other
// name gets ".tmp" appended. Portable (heartbeat_file.cpp), so that every
// platform's back end uses the same name.
std::wstring TemporaryPathFor(const std::wstring& path);

// Replaces the contents of `path` with `size` bytes at `data`: writes them
// to TemporaryPathFor(path) through `writer`, flushes it, and moves it over
// `path` (MoveFileExW, MOVEFILE_REPLACE_EXISTING; natively fsync and
// rename). On any failure the file at `path` is left as it was and the
// temporary file is removed.
ReplaceFileStatus ReplaceFileContents(const std::wstring& path,
                                      const uint8_t* data, size_t size,
                                      const FileWriter& writer);

}  // namespace internal
}  // namespace heartbeat
}  // namespace firebase

#endif  // QUILLET_HEARTBEAT_HEARTBEAT_FILE_H_
