// Every file-system call that creating apps and recording their heartbeats
// make fails once, in turn (native build only).
//
// The test runs this same executable as a driver ("--driver"): it creates
// three apps one after the other and waits for each one's heartbeat job, in
// a data folder of the test's, with the library of
// base/testing/fail_nth_call.cpp preloaded. A clean run counts the calls the
// driver makes inside the data folder; then, for every N, a run fails the
// N-th of them, with the error a failing disk gives for that call and (for
// calls a signal can interrupt) with EINTR, and a clean run follows. The
// apps' old heartbeat files are in place before each failing run, so that a
// failed rewrite has something to lose: one app has earlier days on record,
// one has today already, one has no file yet.
//
// After each failing run: the driver ended normally; every heartbeat file
// holds its old bytes or a complete record that keeps its old dates; no
// temporary file is left and nothing outside the data folder changed; no
// message was logged twice, and every message is one the heartbeat's path
// knows. After the clean run that follows, every app has today on record
// and its old dates.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/app_options.h"
#include "app/heartbeat_wait.h"
#include "base/testing/child_scenario.h"
#include "base/testing/files.h"
#include "base/testing/text.h"
#include "flatbuffers/flatbuffers.h"
#include "heartbeat/heartbeat_file_generated.h"

extern char** environ;

namespace firebase {
namespace {

using quillet::testing::ListFolder;
using quillet::testing::MakeFolder;
using quillet::testing::ReadFileBytes;
using quillet::testing::RemovePath;
using quillet::testing::ScopedTempDir;
using quillet::testing::SplitLines;
using quillet::testing::WriteFileBytes;

// One with earlier days on record, one with today already, one without a
// file; created in this order.
const char* const kApps[] = {"fault-earlier", "fault-today", "fault-new"};
constexpr char kHeartbeatFolder[] = "firebase-heartbeat";
constexpr char kUserAgentPrefix[] = "fire-cpp/13.5.0";
constexpr uint32_t kJobTimeoutMs = 30000;

// The driver: the three apps, each one's heartbeat job waited for before
// the next app is made, so that the calls come in the same order each run.
int RunDriver() {
  AppOptions options;
  options.api_key = "fault-key";
  options.app_id = "1:1:android:fault";
  options.project_id = "fault-project";
  for (const char* name : kApps) {
    App* app = App::Create(options, name);
    if (app == nullptr) {
      std::printf("driver: no app %s\n", name);
      return 2;
    }
    if (!internal::WaitForHeartbeatJobs(*app, kJobTimeoutMs)) {
      std::printf("driver: the job of %s did not end\n", name);
      return 3;
    }
  }
  std::fflush(stdout);
  return 0;
}

std::string TodayUtc() {
  const std::time_t now = std::time(nullptr);
  std::tm utc = {};
  gmtime_r(&now, &utc);
  char text[16] = {};
  std::strftime(text, sizeof(text), "%Y-%m-%d", &utc);
  return text;
}

// A heartbeat file's record, read with the generated reader.
struct Record {
  std::string last_logged_date;
  std::map<std::string, std::vector<std::string>> dates_by_agent;
};

std::optional<Record> Parse(const std::string& bytes) {
  flatbuffers::Verifier verifier(reinterpret_cast<const uint8_t*>(bytes.data()),
                                 bytes.size());
  if (!heartbeat::fbs::VerifyHeartbeatFileBuffer(verifier)) return std::nullopt;
  const auto* root = heartbeat::fbs::GetHeartbeatFile(bytes.data());
  Record record;
  if (root->last_logged_date() != nullptr) {
    record.last_logged_date = root->last_logged_date()->str();
  }
  if (root->agent_dates() != nullptr) {
    for (const auto* entry : *root->agent_dates()) {
      const std::string agent =
          entry->agent() != nullptr ? entry->agent()->str() : "";
      if (entry->dates() == nullptr) continue;
      for (const auto* date : *entry->dates()) {
        record.dates_by_agent[agent].push_back(date->str());
      }
    }
  }
  return record;
}

std::string Build(const Record& record) {
  flatbuffers::FlatBufferBuilder builder;
  const auto date = builder.CreateString(record.last_logged_date);
  std::vector<flatbuffers::Offset<heartbeat::fbs::AgentDates>> tables;
  for (const auto& entry : record.dates_by_agent) {
    const auto agent = builder.CreateString(entry.first);
    const auto dates = builder.CreateVectorOfStrings(entry.second);
    tables.push_back(heartbeat::fbs::CreateAgentDates(builder, agent, dates));
  }
  builder.Finish(heartbeat::fbs::CreateHeartbeatFile(
      builder, date, builder.CreateVector(tables)));
  return std::string(reinterpret_cast<const char*>(builder.GetBufferPointer()),
                     builder.GetSize());
}

// All dates of `record`, whatever their agent.
std::multiset<std::string> AllDates(const Record& record) {
  std::multiset<std::string> dates;
  for (const auto& entry : record.dates_by_agent) {
    dates.insert(entry.second.begin(), entry.second.end());
  }
  return dates;
}

struct DriverRun {
  bool started = false;
  int exit_code = -1;  // 128 + the signal when one ended it
  std::string output;
  std::vector<std::string> trace;  // "<n> <call>[ failed <errno>]"
};

class HeartbeatFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(MakeFolder(data_));
    ASSERT_TRUE(MakeFolder(work_));
    ASSERT_TRUE(MakeFolder(outside_));
    ASSERT_TRUE(WriteFileBytes(outside_ / "victim", "a user's file"));
    today_ = TodayUtc();
  }

  std::filesystem::path Folder() const { return data_ / kHeartbeatFolder; }
  std::filesystem::path File(const char* app) const {
    return Folder() / (std::string("heartbeats-") + app);
  }

  // The heartbeat files as they stand before a failing run.
  void PutOldFiles() {
    RemovePath(data_);
    ASSERT_TRUE(MakeFolder(data_));
    ASSERT_TRUE(MakeFolder(Folder()));
    Record earlier;
    earlier.last_logged_date = "2026-01-02";
    earlier.dates_by_agent["old-agent/1"] = {"2026-01-01", "2026-01-02"};
    old_[kApps[0]] = Build(earlier);
    Record today = earlier;
    today.last_logged_date = today_;
    today.dates_by_agent["old-agent/1"].push_back(today_);
    old_[kApps[1]] = Build(today);
    old_[kApps[2]] = std::nullopt;
    for (const auto& entry : old_) {
      if (entry.second) {
        ASSERT_TRUE(WriteFileBytes(File(entry.first.c_str()), *entry.second));
      }
    }
  }

  // Runs the driver with the N-th counted call failing (0: none).
  DriverRun Run(long fail_call, bool eintr) {
    DriverRun run;
    const std::filesystem::path trace = root_.path() / "trace";
    RemovePath(trace);
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) {
      if (std::strncmp(*variable, "QUILLET_", 8) != 0 &&
          std::strncmp(*variable, "LD_PRELOAD=", 11) != 0) {
        variables.push_back(*variable);
      }
    }
    variables.push_back("QUILLET_DATA_DIR=" + data_.string());
    variables.push_back("QUILLET_FAULT_FOLDER=" + data_.string());
    variables.push_back("QUILLET_FAULT_CALL=" + std::to_string(fail_call));
    variables.push_back(std::string("QUILLET_FAULT_EINTR=") +
                        (eintr ? "1" : "0"));
    variables.push_back("QUILLET_FAULT_TRACE=" + trace.string());
    variables.push_back(std::string("LD_PRELOAD=") + QUILLET_FAIL_NTH_CALL);
    const quillet::testing::ChildOutput child =
        quillet::testing::RunSelf({"--driver"}, variables, work_.string());
    run.started = child.started;
    run.exit_code = static_cast<int>(child.exit_code);
    run.output = child.standard_output;
    run.trace = SplitLines(ReadFileBytes(trace).value_or(""));
    return run;
  }

  // What every run must leave, failing or not.
  void ExpectSoundRun(const DriverRun& run) {
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exit_code, 0) << run.output;
    // Every message at most once, and one the heartbeat's path knows.
    static const std::regex kKnown(
        "ERROR: (Unable to open '[^']*'( for reading| for writing)?\\."
        "|Unable to read '[^']*'\\.|Unable to write '[^']*'\\."
        "|Failed to determine size of '[^']*'\\."
        "|Could not create directory .*"
        "|Failed to find the local application data directory .*)");
    std::set<std::string> seen;
    for (const std::string& line : SplitLines(run.output)) {
      if (line.empty()) continue;
      EXPECT_TRUE(std::regex_match(line, kKnown)) << line;
      EXPECT_TRUE(seen.insert(line).second) << "logged twice: " << line;
    }
    // Nothing outside the data folder changed, and no temporary file stays.
    EXPECT_THAT(ListFolder(root_.path()),
                ::testing::IsSubsetOf({"data", "outside", "trace", "work"}));
    EXPECT_THAT(ListFolder(work_), ::testing::IsEmpty());
    EXPECT_THAT(ListFolder(outside_), ::testing::ElementsAre("victim"));
    EXPECT_EQ(ReadFileBytes(outside_ / "victim"), "a user's file");
    std::vector<std::string> names;
    for (const char* app : kApps)
      names.push_back(std::string("heartbeats-") + app);
    EXPECT_THAT(ListFolder(Folder()), ::testing::IsSubsetOf(names));
  }

  // After a failing run: each file holds its old bytes, nothing yet, or a
  // complete record with today that keeps its old dates.
  void ExpectNothingLost() {
    for (const char* app : kApps) {
      SCOPED_TRACE(app);
      const std::optional<std::string> bytes = ReadFileBytes(File(app));
      const std::optional<std::string>& old = old_[app];
      if (bytes == old) continue;
      if (!old && bytes && bytes->empty()) continue;  // made, not yet written
      ASSERT_TRUE(bytes.has_value()) << "the file is gone";
      const std::optional<Record> record = Parse(*bytes);
      ASSERT_TRUE(record.has_value()) << "not a complete record";
      EXPECT_EQ(record->last_logged_date, today_);
      std::multiset<std::string> kept = AllDates(*record);
      if (old) {
        for (const std::string& date : AllDates(*Parse(*old))) {
          EXPECT_EQ(kept.count(date) > 0, true) << "lost " << date;
        }
      }
      EXPECT_EQ(kept.count(today_), 1u);
    }
  }

  // After a clean run: today and the old dates on record for every app.
  void ExpectTodayRecorded() {
    for (const char* app : kApps) {
      SCOPED_TRACE(app);
      const std::optional<Record> record =
          Parse(ReadFileBytes(File(app)).value_or(""));
      ASSERT_TRUE(record.has_value());
      EXPECT_EQ(record->last_logged_date, today_);
      const std::multiset<std::string> dates = AllDates(*record);
      EXPECT_EQ(dates.count(today_), 1u);
      if (old_[app]) {
        for (const std::string& date : AllDates(*Parse(*old_[app]))) {
          EXPECT_GT(dates.count(date), 0u) << "lost " << date;
        }
      }
      bool agent_seen = false;
      for (const auto& entry : record->dates_by_agent) {
        agent_seen |= entry.first.rfind(kUserAgentPrefix, 0) == 0;
      }
      EXPECT_TRUE(agent_seen || app == std::string(kApps[1]));
    }
  }

  ScopedTempDir root_;
  const std::filesystem::path data_ = root_.path() / "data";
  const std::filesystem::path work_ = root_.path() / "work";
  const std::filesystem::path outside_ = root_.path() / "outside";
  std::string today_;
  std::map<std::string, std::optional<std::string>> old_;
};

// The kinds of call a signal can interrupt.
bool Interruptible(const std::string& trace_line) {
  for (const char* call : {" open", " read", " write", " close", " flock"}) {
    if (trace_line.find(call) != std::string::npos) return true;
  }
  return false;
}

// The number of the first call of `kind` ("read", "flock" ...) in `trace`;
// 0 when there is none.
long FirstCall(const std::vector<std::string>& trace, const std::string& kind) {
  for (const std::string& line : trace) {
    const size_t blank = line.find(' ');
    if (blank != std::string::npos && line.substr(blank + 1) == kind) {
      return std::stol(line.substr(0, blank));
    }
  }
  return 0;
}

// A read that the system reports as failed says nothing of the file: the
// job stops after the message, and the earlier days stay on disk (as a
// damaged file, the record would have been replaced by today alone).
TEST_F(HeartbeatFaultsTest, AFailedReadKeepsTheRecordOnDisk) {
  PutOldFiles();
  const long read = FirstCall(Run(0, false).trace, "read");
  ASSERT_GT(read, 0);
  PutOldFiles();
  const DriverRun run = Run(read, false);
  ExpectSoundRun(run);
  EXPECT_THAT(run.output,
              ::testing::HasSubstr("ERROR: Unable to read '" +
                                   File(kApps[0]).string() + "'.\n"));
  EXPECT_EQ(ReadFileBytes(File(kApps[0])), old_[kApps[0]]);
}

// The new file is locked right after it was made: when the lock (or the
// look at its name that follows) fails, the file goes again.
TEST_F(HeartbeatFaultsTest, AFailedLockOfTheNewFileRemovesIt) {
  PutOldFiles();
  const std::vector<std::string> calls = Run(0, false).trace;
  for (const char* kind : {"flock", "fstat", "stat"}) {
    SCOPED_TRACE(kind);
    // The first of its kind after the lock: the new file's own.
    long call = FirstCall(calls, "flock");
    if (std::string(kind) != "flock") {
      while (call < static_cast<long>(calls.size()) &&
             calls[call].substr(calls[call].find(' ') + 1) != kind) {
        ++call;
      }
      ++call;
    }
    ASSERT_GT(call, 0);
    PutOldFiles();
    const DriverRun run = Run(call, false);
    ExpectSoundRun(run);
    EXPECT_THAT(run.output, ::testing::HasSubstr("ERROR: Unable to open '" +
                                                 File(kApps[0]).string() +
                                                 "' for writing.\n"));
    EXPECT_EQ(ReadFileBytes(File(kApps[0])), old_[kApps[0]]);
  }
}

TEST_F(HeartbeatFaultsTest, EveryCallOnTheHeartbeatsPathFailsOnceInTurn) {
  PutOldFiles();
  const DriverRun clean = Run(0, false);
  ExpectSoundRun(clean);
  ExpectTodayRecorded();
  ASSERT_GT(clean.trace.size(), 10u) << "the calls were not counted";
  const std::vector<std::string> calls = clean.trace;
  const std::string today = today_;

  for (const bool eintr : {false, true}) {
    for (size_t n = 1; n <= calls.size(); ++n) {
      if (eintr && !Interruptible(calls[n - 1])) continue;
      SCOPED_TRACE(calls[n - 1] + (eintr ? " (EINTR)" : ""));
      PutOldFiles();
      const DriverRun failing = Run(static_cast<long>(n), eintr);
      ExpectSoundRun(failing);
      ExpectNothingLost();
      const DriverRun following = Run(0, false);
      ExpectSoundRun(following);
      ExpectTodayRecorded();
      if (HasFatalFailure() || TodayUtc() != today) return;
    }
  }
}

}  // namespace
}  // namespace firebase

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--driver") == 0) {
    return firebase::RunDriver();
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
