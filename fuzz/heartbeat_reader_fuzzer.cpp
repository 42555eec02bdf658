// Fuzz target: the heartbeat storage's reader. The input is the whole
// content of a heartbeat file. Properties:
//
// - HeartbeatStorage::Read of any file it may read (at most kMaxFileSize
//   bytes) succeeds and gives a record, the default one for a damaged file;
//   no agent in it has an empty list of dates.
// - That record written back with Write reads back equal, and writing what
//   was read again gives the same file bytes.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/log.h"
#include "base/logger.h"
#include "base/testing/files.h"
#include "fuzz/fuzz_support.h"
#include "heartbeat/heartbeat_storage.h"

namespace {

using firebase::heartbeat::HeartbeatStorage;
using firebase::heartbeat::StoredHeartbeats;
using quillet::fuzz::Fail;

// The file of app key "fuzz" in the folder the storage is given.
constexpr char kAppKey[] = "fuzz";

// Made once by LLVMFuzzerInitialize; never destroyed, like the process's
// other loggers.
firebase::Logger* g_logger = nullptr;
HeartbeatStorage* g_storage = nullptr;
std::filesystem::path* g_file_path = nullptr;

std::string ReadFile(const std::filesystem::path& path) {
  std::optional<std::string> bytes = quillet::testing::ReadFileBytes(path);
  if (!bytes) Fail("cannot read " + quillet::testing::PathToUtf8(path));
  return *bytes;
}

StoredHeartbeats ReadRecord() {
  // Read must replace every field of this.
  StoredHeartbeats record;
  record.last_logged_date = "stale";
  record.dates_by_agent["stale"] = {"stale"};
  if (!g_storage->Read(&record)) Fail("Read of a file it may read failed");
  return record;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  quillet::fuzz::PrepareFuzzProcess(*argc, *argv);
  const std::filesystem::path folder =
      quillet::fuzz::FuzzFolder() / "heartbeat";
  g_logger = new firebase::Logger(&firebase::SystemLogger::Get(),
                                  firebase::LogLevel::Verbose);
  g_storage = new HeartbeatStorage(
      kAppKey, quillet::testing::PathToUtf8(folder), *g_logger);
  g_file_path = new std::filesystem::path(
      folder / (std::string("heartbeats-") + kAppKey));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > HeartbeatStorage::kMaxFileSize) return 0;
  if (!quillet::testing::WriteFileBytes(
          *g_file_path,
          std::string_view(reinterpret_cast<const char*>(data), size))) {
    Fail("cannot write the file");
  }

  const StoredHeartbeats record = ReadRecord();
  for (const auto& [agent, dates] : record.dates_by_agent) {
    if (dates.empty()) Fail("an agent without dates was read");
  }

  if (!g_storage->Write(record)) Fail("Write of a record read failed");
  const std::string written = ReadFile(*g_file_path);
  const StoredHeartbeats again = ReadRecord();
  if (!(again == record)) Fail("a written record reads back different");
  if (!g_storage->Write(again)) Fail("Write of a record read back failed");
  if (ReadFile(*g_file_path) != written) {
    Fail("writing the same record twice gives different files");
  }
  return 0;
}
