// The heartbeat record of one app and the file that keeps it.
//
// StoredHeartbeats is the record: the newest logged date and, per user
// agent, the dates on which a heartbeat was logged. HeartbeatStorage keeps
// it in one flatbuffers file, "heartbeats-" followed by the sanitised app
// key, in the folder firebase-heartbeat under the user's local
// application-data folder (see heartbeat_file.fbs for the layout); tests
// give it a folder of their own instead. It reads
// the file whole and replaces it whole: a new file is written beside the old
// one and moved over it, so a reader sees either the old or the new record,
// never a half-written one. A missing directory location, a damaged or a
// foreign file are not errors for the caller: a damaged file reads as an
// empty record, and the next Write replaces it.
//
// Each heartbeat controller owns one storage and calls Read and Write only
// from its scheduler's worker thread; the storage takes no locks. Every
// failure is logged as an error on the app's logger, with the file path.
#ifndef QUILLET_HEARTBEAT_HEARTBEAT_STORAGE_H_
#define QUILLET_HEARTBEAT_HEARTBEAT_STORAGE_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/file_util.h"
#include "base/logger.h"

namespace firebase {
namespace heartbeat {

struct StoredHeartbeats {
  // Newest logged date ("YYYY-MM-DD"); empty when none was logged.
  std::string last_logged_date;
  // User agent to its logged dates, oldest first; agents in byte order.
  std::map<std::string, std::vector<std::string>> dates_by_agent;

  bool operator==(const StoredHeartbeats& other) const {
    return last_logged_date == other.last_logged_date &&
           dates_by_agent == other.dates_by_agent;
  }
};

class HeartbeatStorage {
 public:
  // Files above this size are never read.
  static constexpr size_t kMaxFileSize = 512000;

  // `app_key` (UTF-8) names the file; `logger` is not owned and must
  // outlive the storage. Creates the heartbeat folder and an empty file when
  // they are missing, and leaves an existing file untouched. A failure is
  // logged ("Unable to open '%s'."); the object is usable all the same.
  HeartbeatStorage(const std::string& app_key, const Logger& logger);

  // The same with the file in `folder_utf8` instead of the heartbeat folder:
  // the seam that keeps tests away from the user's folder. The folder is
  // created when missing (its parent must exist).
  HeartbeatStorage(const std::string& app_key, const std::string& folder_utf8,
                   const Logger& logger);

  HeartbeatStorage(const HeartbeatStorage&) = delete;
  HeartbeatStorage& operator=(const HeartbeatStorage&) = delete;

  // The UTF-16 path of the heartbeat file of `app_key`, creating the
  // heartbeat folder if needed. The key loses every character of
  // / \ ? % * : | " < > . , ; = and keeps every other byte. Empty when no
  // folder could be found or created (the reason is logged on `logger`) or
  // when the joined path is not valid UTF-8.
  static std::wstring MakeFilePath(const std::string& app_key,
                                   const Logger& logger);
  // The same in `folder_utf8`, creating that folder if needed.
  static std::wstring MakeFilePath(const std::string& app_key,
                                   const std::string& folder_utf8,
                                   const Logger& logger);

  // Fills `heartbeats` from the file and returns true when the file could be
  // opened and read, whatever it held: a damaged, truncated or foreign file
  // gives a default record. Returns false, leaving `heartbeats` untouched,
  // when the file cannot be opened, is above kMaxFileSize bytes, its size is
  // unknown, or the system reports a read as failed ("Unable to read
  // '%s'.": a disk error says nothing of the record, which must not be
  // replaced by one without its old dates).
  bool Read(StoredHeartbeats* heartbeats) const;

  // Replaces the file with `heartbeats`; true when the new file is in place.
  // On false the old file is unchanged.
  bool Write(const StoredHeartbeats& heartbeats) const;

  const std::wstring& path() const { return path_; }

  // For tests: the routine that writes the new file's bytes, so that a
  // write can be made to fail part-way.
  void SetFileWriterForTesting(quillet::FileWriter writer) {
    writer_ = std::move(writer);
  }

 private:
  // Takes the file at `path` (made by MakeFilePath), creating it empty when
  // missing.
  HeartbeatStorage(std::wstring path, const Logger& logger);

  // Turns a verified buffer into a record.
  static StoredHeartbeats ParseBuffer(const uint8_t* data, size_t size);
  // The finished buffer of `heartbeats`.
  static std::vector<uint8_t> BuildBuffer(const StoredHeartbeats& heartbeats);

  // The path as UTF-8, for messages.
  std::string PathForLog() const;

  std::wstring path_;  // empty when no location could be determined
  const Logger& logger_;
  quillet::FileWriter writer_;
};

}  // namespace heartbeat
}  // namespace firebase

#endif  // QUILLET_HEARTBEAT_HEARTBEAT_STORAGE_H_
