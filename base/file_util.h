// Files, by native path: create a file if it is missing, read a whole file
// up to a limit, replace a file's contents atomically. With the folders of
// base/platform_util.h, the one place below the host where the app core and
// the heartbeat reach the file system.
//
// Paths are native wide strings as base/platform_util.h converts them:
// UTF-16 on Windows (file_util_windows.cpp, the Windows file API); in the
// native build (file_util_posix.cpp) one code point per element, handed to
// the system as UTF-8. An empty path names no file: every operation fails
// on it without touching the disk.
//
// Failures come back as a status or false, and where a function takes an
// error text (optional, may be null) it writes one message there on failure
// and leaves it untouched on success. Nothing here logs or throws, and
// nothing holds a file open between calls. Stateless; any thread.
#ifndef QUILLET_BASE_FILE_UTIL_H_
#define QUILLET_BASE_FILE_UTIL_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace quillet {

// Creates an empty file at `path` when no name exists there yet, without
// sharing restrictions, writing nothing; an existing name (a file, or a link
// to anything or to nothing) is left as it is. True when the file was
// created, or the existing one opens for appending.
bool TouchFile(const std::wstring& path);

// What others may do with a file while ReadWholeFile has it open (the
// Windows share mode; the native build locks nothing out).
enum class FileSharing {
  // Others may read and write it, but not delete or rename it: the C
  // runtime's _SH_DENYNO.
  kReadWrite,
  // Others may also delete or rename it, so that a reader never blocks the
  // replacement of the file.
  kReadWriteDelete,
};

enum class ReadFileStatus {
  kOk,           // `contents` holds the whole file
  kCannotOpen,   // missing, a folder, or not accessible
  kUnknownSize,  // the size could not be determined (natively: no regular
                 // file)
  kTooLarge,     // more than the caller's limit; nothing was read
  kShortRead,    // the file ended before its size (it shrank meanwhile)
  kReadFailed,   // the system reported a read as failed (a disk error)
};

// Reads the whole file at `path`, opened for reading only (binary, shared
// as `sharing` says), if it holds at most `max_size` bytes. On kOk
// `contents` holds its bytes (a std::string keeps a NUL behind them); on
// kShortRead the bytes that could be read; otherwise it is empty.
ReadFileStatus ReadWholeFile(const std::wstring& path, size_t max_size,
                             FileSharing sharing, std::string* contents);

// An open file that a FileWriter writes to: the back end's own file, lent to
// the writer for the one call (the writer neither keeps nor closes it).
class WritableFile {
 public:
  // Writes `size` bytes at `data` at the file's position; true when all
  // were written.
  virtual bool Write(const uint8_t* data, size_t size) = 0;

 protected:
  ~WritableFile() = default;
};

// Writes `size` bytes at `data` to `file`; true when all were written.
using FileWriter =
    std::function<bool(WritableFile& file, const uint8_t* data, size_t size)>;
// The writer used outside tests: writes until every byte is written.
inline bool WriteToFile(WritableFile& file, const uint8_t* data, size_t size) {
  return file.Write(data, size);
}

enum class ReplaceFileStatus {
  kOk,
  kCannotCreate,   // the temporary file could not be created or taken
  kWriteFailed,    // writing or flushing the temporary file failed
  kReplaceFailed,  // it could not be moved over `path`
};

// Replaces the contents of `path` with `size` bytes at `data`: creates
// `temporary_path` (a file in the same folder) as a new file, writes the
// bytes there through `writer`, flushes them to the disk, and renames the
// file over `path`, write-through (natively fsync, rename and a sync of the
// folder). A reader sees the old contents or the new, never a mix. No
// existing name is written, opened or deleted through: a name left at
// `temporary_path` (by an ended process, or a link) is replaced by renaming
// a new file of this call's own over it, and a link at `path` is replaced
// as itself, so whatever a link leads to is never changed. The temporary
// file is open only to this writer, so a second writer of the same file at
// the same moment fails with kCannotCreate instead of mixing its bytes in.
// On Windows a file that another process holds open cannot be replaced; the
// rename is tried again for up to a second before it fails. On any failure
// the file at `path` is left as it was and the temporary file this call
// made is removed.
ReplaceFileStatus ReplaceFileContents(const std::wstring& path,
                                      const std::wstring& temporary_path,
                                      const uint8_t* data, size_t size,
                                      const FileWriter& writer);

}  // namespace quillet

#endif  // QUILLET_BASE_FILE_UTIL_H_
