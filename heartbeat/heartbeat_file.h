// The names of the heartbeat storage's files: the heartbeat file's prefix
// and the temporary file that a replacement writes first. Internal to the
// heartbeat subsystem; the file access itself is base/file_util.h's.
// Portable and stateless; any thread.
#ifndef QUILLET_HEARTBEAT_HEARTBEAT_FILE_H_
#define QUILLET_HEARTBEAT_HEARTBEAT_FILE_H_

#include <string>

namespace firebase {
namespace heartbeat {
namespace internal {

// The start of every heartbeat file's name; the sanitised app key follows.
constexpr char kFilePrefix[] = "heartbeats-";

// The temporary file beside `path` that a replacement of it writes first
// (ReplaceFileContents). For a heartbeat file, "heartbeats-<key>", it is
// "heartbeats.<key>" in the same folder: no longer than the file it
// replaces, so that a name at the file system's length limit can still be
// rewritten, and never another app's heartbeat file, since a sanitised key
// holds no full stop. Any other name gets ".tmp" appended.
std::wstring TemporaryPathFor(const std::wstring& path);

}  // namespace internal
}  // namespace heartbeat
}  // namespace firebase

#endif  // QUILLET_HEARTBEAT_HEARTBEAT_FILE_H_
