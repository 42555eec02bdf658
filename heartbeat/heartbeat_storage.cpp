#include "heartbeat/heartbeat_storage.h"

#include <optional>
#include <regex>
#include <utility>

#include "base/file_util.h"
#include "base/platform_util.h"
#include "flatbuffers/flatbuffers.h"
#include "heartbeat/heartbeat_file.h"
#include "heartbeat/heartbeat_file_generated.h"

namespace firebase {
namespace heartbeat {
namespace {

constexpr char kHeartbeatFolder[] = "firebase-heartbeat";
// A starting capacity, not a limit: the builder grows when a record needs more.
constexpr size_t kInitialBuilderSize = 1024;

// The full stop must stay among the removed characters: the temporary file
// beside a heartbeat file is told apart by one (see TemporaryPathFor).
std::string SanitiseKey(const std::string& app_key) {
  // Compiled once, on first use, and never deleted, so no static destructor can take it away from
  // code still running at exit.
  static const std::regex* const kRemovable =
      new std::regex(R"([/\\?%*:|"<>.,;=])", std::regex::ECMAScript);
  // The removed characters are all ASCII, so the bytes of a multi-byte UTF-8 character pass
  // through whole.
  return std::regex_replace(app_key, *kRemovable, "");
}

// The UTF-16 path of the file of `app_key` in `folder_utf8`.
std::wstring FilePathIn(const std::string& folder_utf8,
                        const std::string& app_key) {
  // The sanitised key holds no separator, so it cannot climb out of the folder: "a/../../b" ends
  // as "heartbeats-ab".
  const std::string path_utf8 =
      folder_utf8 + "/" + internal::kFilePrefix + SanitiseKey(app_key);
  // Strict: a path that is not valid UTF-8 gives no file rather than the
  // file of a substituted name.
  return Utf8ToNativeStrict(path_utf8).value_or(std::wstring());
}

// An absent field arrives as null and becomes an empty string. The copy is made by length, so it
// keeps embedded NULs and outlives the buffer.
std::string String(const flatbuffers::String* text) {
  return text == nullptr ? std::string() : text->str();
}

}  // namespace

// MakeFilePath is static, so it can run here before any member exists.
HeartbeatStorage::HeartbeatStorage(const std::string& app_key,
                                   const Logger& logger)
    : HeartbeatStorage(MakeFilePath(app_key, logger), logger) {}

HeartbeatStorage::HeartbeatStorage(const std::string& app_key,
                                   const std::string& folder_utf8,
                                   const Logger& logger)
    : HeartbeatStorage(MakeFilePath(app_key, folder_utf8, logger), logger) {}

HeartbeatStorage::HeartbeatStorage(std::wstring path, const Logger& logger)
    : path_(std::move(path)), logger_(logger), writer_(&quillet::WriteToFile) {
  // A failure is only logged. A later Write does not depend on this file and may still succeed.
  if (!quillet::TouchFile(path_)) {
    logger_.LogError("Unable to open '%s'.", PathForLog().c_str());
  }
}

std::wstring HeartbeatStorage::MakeFilePath(const std::string& app_key,
                                            const Logger& logger) {
  std::string error;
  const std::string folder = AppDataDir(kHeartbeatFolder, &error);
  if (!error.empty()) {
    logger.LogError("%s", error.c_str());
    return std::wstring();
  }
  // No folder and no error text: nothing is logged here, and the constructor's failed touch
  // reports the empty path.
  if (folder.empty()) return std::wstring();
  return FilePathIn(folder, app_key);
}

std::wstring HeartbeatStorage::MakeFilePath(const std::string& app_key,
                                            const std::string& folder_utf8,
                                            const Logger& logger) {
  std::string error;
  if (!MakeDirectory(Utf8ToNative(folder_utf8), &error)) {
    logger.LogError("%s", error.c_str());
    return std::wstring();
  }
  return FilePathIn(folder_utf8, app_key);
}

bool HeartbeatStorage::Read(StoredHeartbeats* heartbeats) const {
  std::string bytes;
  // Shared for deletion too, so that a reader never blocks a Write's
  // replacement of the file.
  const quillet::ReadFileStatus status = quillet::ReadWholeFile(
      path_, kMaxFileSize, quillet::FileSharing::kReadWriteDelete, &bytes);
  switch (status) {
    case quillet::ReadFileStatus::kCannotOpen:
      logger_.LogError("Unable to open '%s' for reading.",
                       PathForLog().c_str());
      return false;
    case quillet::ReadFileStatus::kUnknownSize:
      logger_.LogError("Failed to determine size of '%s'.",
                       PathForLog().c_str());
      return false;
    case quillet::ReadFileStatus::kTooLarge:
      logger_.LogError("'%s' is too large to read.", PathForLog().c_str());
      return false;
    case quillet::ReadFileStatus::kReadFailed:
      // The system failed the read, which says nothing of what the file
      // holds: treated like a file that cannot be read, so that the job
      // stops and the record on disk is kept.
      logger_.LogError("Unable to read '%s'.", PathForLog().c_str());
      return false;
    case quillet::ReadFileStatus::kOk:
    case quillet::ReadFileStatus::kShortRead:
      break;
  }
  // A file that ended before its size counts as damaged. Default limits:
  // nesting depth 64, 1,000,000 tables, aligned fields.
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  flatbuffers::Verifier verifier(data, bytes.size());
  if (status == quillet::ReadFileStatus::kOk &&
      fbs::VerifyHeartbeatFileBuffer(verifier)) {
    *heartbeats = ParseBuffer(data, bytes.size());
  } else {
    *heartbeats = StoredHeartbeats();
  }
  return true;
}

bool HeartbeatStorage::Write(const StoredHeartbeats& heartbeats) const {
  const std::vector<uint8_t> buffer = BuildBuffer(heartbeats);
  // TemporaryPathFor would turn an empty path into ".tmp", a name in the working folder, so an
  // empty path stays empty.
  const std::wstring temporary =
      path_.empty() ? std::wstring() : internal::TemporaryPathFor(path_);
  switch (quillet::ReplaceFileContents(path_, temporary, buffer.data(),
                                       buffer.size(), writer_)) {
    case quillet::ReplaceFileStatus::kOk:
      return true;
    case quillet::ReplaceFileStatus::kCannotCreate:
      logger_.LogError("Unable to open '%s' for writing.",
                       PathForLog().c_str());
      return false;
    case quillet::ReplaceFileStatus::kWriteFailed:
    case quillet::ReplaceFileStatus::kReplaceFailed:
      logger_.LogError("Unable to write '%s'.", PathForLog().c_str());
      return false;
  }
  return false;
}

StoredHeartbeats HeartbeatStorage::ParseBuffer(const uint8_t* data,
                                               size_t /*size*/) {
  StoredHeartbeats heartbeats;
  const fbs::HeartbeatFile* file = fbs::GetHeartbeatFile(data);
  heartbeats.last_logged_date = String(file->last_logged_date());
  const auto* agent_dates = file->agent_dates();
  if (agent_dates == nullptr) return heartbeats;
  for (const fbs::AgentDates* entry : *agent_dates) {
    const auto* dates = entry->dates();
    // A table without dates adds no entry.
    if (dates == nullptr || dates->size() == 0) continue;
    // Looked up by agent, so a second table of the same agent appends to the first one's list.
    std::vector<std::string>& list =
        heartbeats.dates_by_agent[String(entry->agent())];
    for (const flatbuffers::String* date : *dates) list.push_back(String(date));
  }
  return heartbeats;
}

std::vector<uint8_t> HeartbeatStorage::BuildBuffer(
    const StoredHeartbeats& heartbeats) {
  flatbuffers::FlatBufferBuilder builder(kInitialBuilderSize);
  builder.DedupVtables(true);
  builder.ForceDefaults(false);
  // Flatbuffers allows no nesting: strings and vectors must be finished before the table that
  // refers to them is begun. Hence the order from here to the root: date strings, their vector,
  // the agent's table, the vector of tables.
  const auto last_logged_date =
      builder.CreateString(heartbeats.last_logged_date);
  std::vector<flatbuffers::Offset<fbs::AgentDates>> tables;
  tables.reserve(heartbeats.dates_by_agent.size());
  // An agent without dates is still written, as a table with an empty vector; ParseBuffer drops it
  // on reading.
  for (const auto& entry : heartbeats.dates_by_agent) {
    const auto agent = builder.CreateString(entry.first);
    std::vector<flatbuffers::Offset<flatbuffers::String>> dates;
    dates.reserve(entry.second.size());
    for (const std::string& date : entry.second) {
      dates.push_back(builder.CreateString(date));
    }
    const auto dates_vector = builder.CreateVector(dates);
    tables.push_back(fbs::CreateAgentDates(builder, agent, dates_vector));
  }
  const auto agent_dates = builder.CreateVector(tables);
  builder.Finish(
      fbs::CreateHeartbeatFile(builder, last_logged_date, agent_dates));
  // Copied out, since the builder frees its memory on return.
  return std::vector<uint8_t>(builder.GetBufferPointer(),
                              builder.GetBufferPointer() + builder.GetSize());
}

std::string HeartbeatStorage::PathForLog() const { return NativeToUtf8(path_); }

}  // namespace heartbeat
}  // namespace firebase
