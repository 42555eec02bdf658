// Files and folders, by native path: create a file if it is missing, read a
// whole file up to a limit, replace a file's contents atomically, make a
// folder, and find the local data folder. The one place below the host
// where the app core and the heartbeat reach the file system.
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

// Opens `path` for appending without sharing restrictions, creating an empty
// file when there is none, and closes it again, writing nothing. True when
// the file could be opened and is a plain file of its own. A link in its
// place (a symbolic link or junction, or a file with a second name) is
// never followed or created through: it is refused with false, so that
// whoever can make links in the folder cannot have another file created or
// changed.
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
  kShortRead,    // the read failed or delivered fewer bytes than the size
};

// Reads the whole file at `path`, opened for reading only (binary, shared
// as `sharing` says), if it holds at most `max_size` bytes. On kOk
// `contents` holds its bytes (a std::string keeps a NUL behind them); on
// kShortRead the bytes that could be read; otherwise it is empty.
ReadFileStatus ReadWholeFile(const std::wstring& path, size_t max_size,
                             FileSharing sharing, std::string* contents);

// An open file as the back end holds it (a Windows HANDLE, natively a file
// descriptor), for a FileWriter.
using NativeFile = void*;
// Writes `size` bytes at `data` to `file`; true when all were written.
using FileWriter =
    std::function<bool(NativeFile file, const uint8_t* data, size_t size)>;
// The writer used outside tests: writes until every byte is written.
bool WriteToFile(NativeFile file, const uint8_t* data, size_t size);

enum class ReplaceFileStatus {
  kOk,
  kCannotCreate,   // the temporary file could not be created or taken
  kWriteFailed,    // writing or flushing the temporary file failed
  kReplaceFailed,  // it could not be moved over `path`
};

// Replaces the contents of `path` with `size` bytes at `data`: creates
// `temporary_path` afresh (a file in the same folder; whatever an ended
// process left under that name, a link included, is removed first, never
// written through), writes the bytes there through
// `writer`, flushes them to the disk, and moves the file over `path`
// (MoveFileExW with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
// natively fsync, rename and a sync of the folder). A reader sees the old
// contents or the new, never a mix. The temporary file is open only to
// this writer (shared for deletion alone), so a second writer of the same
// file at the same moment fails with kCannotCreate instead of mixing its
// bytes in. On Windows a file that another process holds open cannot be
// replaced; the move is tried again for up to a second before it fails. On
// any failure the file at `path` is left as it was and the temporary file
// this call made is removed.
ReplaceFileStatus ReplaceFileContents(const std::wstring& path,
                                      const std::wstring& temporary_path,
                                      const uint8_t* data, size_t size,
                                      const FileWriter& writer);

// Creates the folder `path` (one level). True when a folder of that name
// exists afterwards, also when it existed before. On failure the error text
// is "Could not create directory " and the path in UTF-8, followed by
// ": non-directory already exists" when something else has that name, or
// ": a link already exists" when a symbolic link or junction has it (a
// link is refused even when it leads to a folder: files made in it would
// land wherever it points).
bool MakeDirectory(const std::wstring& path, std::string* out_error = nullptr);

// The user's local application-data folder, under which AppDataDir makes
// its folders: on Windows the shell's FOLDERID_LocalAppData, as the shell
// gives it (backslashes). Natively QUILLET_DATA_DIR (tests point it at a
// folder of their own), else the XDG data folder ($XDG_DATA_HOME when
// absolute, else $HOME/.local/share), created when missing. Empty on
// failure, with the reason in the error text; empty without one when the
// shell reports an empty path.
std::wstring LocalAppDataFolder(std::string* out_error = nullptr);

namespace internal {

// The back ends' half of MakeDirectory; the message is made once, in
// file_util.cpp.
enum class CreateFolderResult {
  kFolder,      // created, or a folder was there already
  kNotAFolder,  // something else has that name
  kLink,        // a symbolic link or junction has that name
  kFailed,      // any other failure
};
CreateFolderResult CreateFolder(const std::wstring& path);

}  // namespace internal
}  // namespace quillet

#endif  // QUILLET_BASE_FILE_UTIL_H_
