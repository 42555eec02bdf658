// The heartbeat file of an app created through the channel by the real
// Quillet.exe, read from the prefix's local application-data folder.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/testing/files.h"
#include "embedding/wrapper/testing/codec_test_util.h"
#include "firebase_core/core_firebase_options.h"
#include "flatbuffers/flatbuffers.h"
#include "heartbeat/heartbeat_file_generated.h"
#include "tests/testing/channel_values.h"
#include "tests/testing/quillet_process.h"
#include "tests/testing/script_run.h"
#include "tests/testing/window_capture.h"

namespace quillet {
namespace testing {
namespace {

using firebase_core_windows::CoreFirebaseOptions;
using flutter::EncodableList;
using flutter::EncodableValue;

constexpr char kAppName[] = "e2e-heartbeat";
// A second app of the second run, whose heartbeat tells that the run's
// heartbeat jobs have had their turn.
constexpr char kProbeAppName[] = "e2e-heartbeat-probe";
constexpr char kUserAgent[] =
    "fire-cpp/13.5.0 fire-cpp-arch/x86_64 "
    "fire-cpp-buildsrc/github_action_built "
    "fire-cpp-os/windows fire-cpp-stl/MD flutter-fire-core/4.7.0";
// The heartbeat job runs on its own thread after initializeApp has been
// answered: the test waits this long at most for what it writes, asking
// every kPollMs.
constexpr DWORD kHeartbeatTimeoutMs = 30000;
constexpr DWORD kPollMs = 50;
// The script keeps Quillet running past that wait; the test closes the
// window as soon as it has seen the heartbeat.
constexpr unsigned kKeepAliveMs = 2 * kHeartbeatTimeoutMs;
constexpr DWORD kWindowTimeoutMs = 30000;

// Today's date in UTC, as the heartbeat records it.
std::string TodayUtc() {
  const std::time_t now = std::time(nullptr);
  std::tm utc = {};
  gmtime_s(&utc, &now);
  char text[16] = {};
  std::strftime(text, sizeof(text), "%Y-%m-%d", &utc);
  return text;
}

FILETIME LastWriteTime(const std::filesystem::path& path) {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
  return data.ftLastWriteTime;
}

// The user's local application-data folder as the environment that Wine
// gives every process names it: an oracle apart from the shell call that
// Quillet and the test support make, so that a wrong known folder (the
// roaming one, say) cannot pass for the right one.
std::filesystem::path LocalAppDataPath() {
  const DWORD size = GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
  if (size == 0) return std::filesystem::path();
  std::wstring value(size, L'\0');
  value.resize(GetEnvironmentVariableW(L"LOCALAPPDATA", value.data(), size));
  return std::filesystem::path(value);
}

// The heartbeat file of `app_name` in the prefix's local application-data
// folder: the app key is "." and the app name, and the file name drops the
// dot.
std::filesystem::path HeartbeatFile(const std::string& app_name) {
  return LocalAppDataPath() / "firebase-heartbeat" /
         (std::string("heartbeats-") + app_name);
}

// Whether every reply of `run` is a success: a list of one element.
void ExpectSuccessReplies(const ScriptRun& run, size_t count) {
  ASSERT_TRUE(run.replies_read) << run.replies_error;
  ASSERT_EQ(run.replies.size(), count);
  for (const ChannelReply& reply : run.replies) {
    const EncodableValue value = DecodePlain(reply.bytes);
    const auto* list = std::get_if<EncodableList>(&value);
    EXPECT_TRUE(list != nullptr && list->size() == 1u)
        << quillet::testing::DebugString(value);
  }
}

// The last logged date of the heartbeat file at `file`; nullopt while the
// file is missing, empty or not a heartbeat file.
std::optional<std::string> LoggedDate(const std::filesystem::path& file) {
  const std::optional<std::string> bytes = ReadFileBytes(file);
  if (!bytes) return std::nullopt;
  flatbuffers::Verifier verifier(
      reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
  if (!firebase::heartbeat::fbs::VerifyHeartbeatFileBuffer(verifier)) {
    return std::nullopt;
  }
  const auto* root = firebase::heartbeat::fbs::GetHeartbeatFile(bytes->data());
  if (root->last_logged_date() == nullptr) return std::nullopt;
  return root->last_logged_date()->str();
}

// Whether the heartbeat file at `file` holds a record of today (the UTC
// day when the wait began, or the day it is when asked), asked every
// kPollMs until it does or kHeartbeatTimeoutMs have passed.
bool WaitForTodaysHeartbeat(const std::filesystem::path& file) {
  const std::string first_day = TodayUtc();
  const ULONGLONG deadline = GetTickCount64() + kHeartbeatTimeoutMs;
  for (;;) {
    const std::optional<std::string> logged = LoggedDate(file);
    if (logged && (*logged == first_day || *logged == TodayUtc())) {
      return true;
    }
    if (GetTickCount64() >= deadline) return false;
    Sleep(kPollMs);
  }
}

// Runs Quillet with a script that initialises each of `app_names` and then
// waits; once every heartbeat file in `awaited` holds today's record (or the
// wait timed out: `seen` false), closes the main window as a user would,
// which ends the script's wait and Quillet with it.
ScriptRun RunInitializeApps(const std::vector<std::string>& app_names,
                            const std::vector<std::filesystem::path>& awaited,
                            bool* seen) {
  *seen = false;
  ChannelScript script;
  for (const std::string& app_name : app_names) {
    script.Send(kInitializeAppChannel,
                EncodableValue(EncodableList{
                    EncodableValue(app_name),
                    OptionsValue(CoreFirebaseOptions(
                        "AIzaE2eHeartbeatKey", "1:3000:windows:heartbeat",
                        "3000", "e2e-heartbeat-project"))}));
  }
  script.Sleep(kKeepAliveMs);

  ScopedTempDir folder;
  const std::filesystem::path script_path = folder.path() / "script.txt";
  const std::filesystem::path replies_path = folder.path() / "replies.txt";
  ScriptRun run;
  if (!quillet::testing::WriteFileBytes(script_path, script.text())) {
    run.process.start_error = "cannot write the script";
    return run;
  }
  ProcessOptions options = QuilletOptions();
  options.working_directory = folder.path();
  options.environment = ScriptEnvironment(script_path, replies_path);
  ChildProcess quillet;
  run.process.started = quillet.Start(options, &run.process.start_error);
  if (!run.process.started) return run;

  *seen = true;
  for (const std::filesystem::path& file : awaited) {
    *seen = WaitForTodaysHeartbeat(file) && *seen;
  }
  const HWND window = WaitForMainWindow(quillet.id(), false, kWindowTimeoutMs);
  if (window != nullptr) PostMessageW(window, WM_CLOSE, 0, 0);
  run.process.exited = quillet.WaitForExit(kProcessTimeoutMs);
  if (!run.process.exited) quillet.Terminate();
  run.process.exit_code = quillet.exit_code();
  run.process.standard_output = quillet.standard_output();
  run.process.standard_error = quillet.standard_error();

  const std::optional<std::string> replies = ReadFileBytes(replies_path);
  if (!replies) {
    run.replies_error = "no replies file";
    return run;
  }
  run.replies_read = ParseReplies(*replies, &run.replies, &run.replies_error);
  return run;
}

TEST(HeartbeatTest, FirstRunRecordsTodayAndASecondRunTheSameDayKeepsTheFile) {
  // Quillet keeps it in the prefix's real local application-data folder:
  // that is what this test checks.
  ASSERT_FALSE(LocalAppDataPath().empty());
  const std::filesystem::path file = HeartbeatFile(kAppName);
  const std::filesystem::path probe_file = HeartbeatFile(kProbeAppName);
  quillet::testing::RemovePath(file);  // absent in a fresh prefix
  quillet::testing::RemovePath(probe_file);

  const std::string day_before = TodayUtc();
  bool seen = false;
  const ScriptRun first = RunInitializeApps({kAppName}, {file}, &seen);
  const std::string day_after = TodayUtc();
  ASSERT_TRUE(first.process.started) << first.process.start_error;
  EXPECT_TRUE(seen) << "no heartbeat of today within " << kHeartbeatTimeoutMs
                    << " ms";
  EXPECT_TRUE(first.process.exited) << "Quillet did not end after WM_CLOSE";
  EXPECT_EQ(first.process.exit_code, 0u) << first.process.standard_error;
  ASSERT_TRUE(first.replies_read) << first.replies_error;
  ASSERT_EQ(first.replies.size(), 1u);
  // A success reply is a list of one element.
  const EncodableValue reply = DecodePlain(first.replies[0].bytes);
  const auto* reply_list = std::get_if<EncodableList>(&reply);
  ASSERT_TRUE(reply_list != nullptr && reply_list->size() == 1u)
      << quillet::testing::DebugString(reply);

  ASSERT_TRUE(quillet::testing::PathExists(file))
      << quillet::testing::PathToUtf8(file);
  const std::string bytes = ReadFileBytes(file).value_or(std::string());
  flatbuffers::Verifier verifier(reinterpret_cast<const uint8_t*>(bytes.data()),
                                 bytes.size());
  ASSERT_TRUE(firebase::heartbeat::fbs::VerifyHeartbeatFileBuffer(verifier))
      << bytes.size() << " bytes";
  const auto* root = firebase::heartbeat::fbs::GetHeartbeatFile(bytes.data());
  ASSERT_NE(root->last_logged_date(), nullptr);
  const std::string logged = root->last_logged_date()->str();
  EXPECT_TRUE(logged == day_before || logged == day_after) << logged;
  ASSERT_NE(root->agent_dates(), nullptr);
  ASSERT_EQ(root->agent_dates()->size(), 1u);
  const auto* agent = root->agent_dates()->Get(0);
  ASSERT_NE(agent->agent(), nullptr);
  EXPECT_EQ(agent->agent()->str(), kUserAgent);
  ASSERT_NE(agent->dates(), nullptr);
  ASSERT_EQ(agent->dates()->size(), 1u);
  EXPECT_EQ(agent->dates()->Get(0)->str(), logged);

  // Writing the same record again would give the same bytes: the file's
  // time tells a rewrite apart (the second run takes longer than the file
  // time's resolution).
  const FILETIME written = LastWriteTime(file);
  if (TodayUtc() != logged) GTEST_SKIP() << "the UTC day changed meanwhile";
  // The app's own job writes nothing when all is well, so the run lasts
  // until the probe app's job, queued after it, has written its file.
  const ScriptRun second =
      RunInitializeApps({kAppName, kProbeAppName}, {probe_file}, &seen);
  ASSERT_TRUE(second.process.started) << second.process.start_error;
  EXPECT_TRUE(seen) << "no heartbeat of the probe app within "
                    << kHeartbeatTimeoutMs << " ms";
  EXPECT_TRUE(second.process.exited) << "Quillet did not end after WM_CLOSE";
  EXPECT_EQ(second.process.exit_code, 0u) << second.process.standard_error;
  EXPECT_EQ(ReadFileBytes(file), bytes);
  const FILETIME rewritten = LastWriteTime(file);
  EXPECT_EQ(CompareFileTime(&written, &rewritten), 0)
      << "the file was written again";
}

// Links that someone who may write to the heartbeat folder left there, made
// as another program on this system would make them (Unix symbolic links,
// which Wine shows as plain files): one at an app's temporary file's name
// and one at another app's heartbeat file's name, both to a user's file
// outside the folder, and one at a third app's file's name that leads
// nowhere. Nothing they lead to is created, changed or removed, every reply
// succeeds, and the first two apps' heartbeats are written in the folder.
TEST(HeartbeatTest, LinksInTheHeartbeatFolderNeverRedirectAWrite) {
  const std::filesystem::path folder =
      LocalAppDataPath() / "firebase-heartbeat";
  ASSERT_TRUE(quillet::testing::MakeFolder(folder));
  const ScopedTempDir elsewhere;
  const std::filesystem::path victim = elsewhere.path() / "victim";
  const std::filesystem::path absent = elsewhere.path() / "absent";
  const std::string victim_bytes = "a user's file, not a heartbeat";
  ASSERT_TRUE(quillet::testing::WriteFileBytes(victim, victim_bytes));
  const std::vector<std::string> apps = {"e2e-link-nowhere", "e2e-link-file",
                                         "e2e-link-temporary"};
  for (const std::string& app : apps) {
    ASSERT_TRUE(quillet::testing::RemoveSymbolicLink(HeartbeatFile(app)));
  }
  const ScopedSymbolicLink nowhere(absent, HeartbeatFile(apps[0]));
  const ScopedSymbolicLink at_file(victim, HeartbeatFile(apps[1]));
  const ScopedSymbolicLink at_temporary(
      victim, folder / (std::string("heartbeats.") + apps[2]));
  ASSERT_TRUE(nowhere.made() && at_file.made() && at_temporary.made());

  bool seen = false;
  const ScriptRun run = RunInitializeApps(
      apps, {HeartbeatFile(apps[1]), HeartbeatFile(apps[2])}, &seen);
  ASSERT_TRUE(run.process.started) << run.process.start_error;
  EXPECT_TRUE(seen) << "no heartbeat of today within " << kHeartbeatTimeoutMs
                    << " ms";
  EXPECT_TRUE(run.process.exited) << "Quillet did not end after WM_CLOSE";
  EXPECT_EQ(run.process.exit_code, 0u) << run.process.standard_error;
  ExpectSuccessReplies(run, apps.size());

  EXPECT_EQ(ReadFileBytes(victim), victim_bytes);
  EXPECT_FALSE(quillet::testing::PathExists(absent));
  EXPECT_THAT(quillet::testing::ListFolder(elsewhere.path()),
              ::testing::ElementsAre("victim"));
  // The link that leads nowhere does not open when the app starts; its
  // heartbeat is not read, so nothing is written. (Quillet joins the folders
  // below the shell's with forward slashes.)
  const std::string logged_path =
      quillet::testing::PathToUtf8(LocalAppDataPath()) +
      "/firebase-heartbeat/heartbeats-" + apps[0];
  EXPECT_NE(run.process.standard_output.find("ERROR: Unable to open '" +
                                             logged_path + "'."),
            std::string::npos)
      << run.process.standard_output;
}

// A heartbeat folder that its user moved elsewhere, leaving a link in its
// place: the heartbeat is recorded where the link leads.
TEST(HeartbeatTest, AHeartbeatFolderThatIsALinkKeepsTheHeartbeatsWhereItLeads) {
  const std::filesystem::path folder =
      LocalAppDataPath() / "firebase-heartbeat";
  const std::filesystem::path aside =
      LocalAppDataPath() / "firebase-heartbeat-aside";
  // The real folder (when there is one) is put back at the end.
  quillet::testing::RemovePath(aside);
  const bool moved = MoveFileW(folder.c_str(), aside.c_str()) != 0;
  struct PutBack {
    ~PutBack() {
      if (moved) MoveFileW(aside.c_str(), folder.c_str());
    }
    bool moved;
    std::filesystem::path aside, folder;
  } put_back{moved, aside, folder};
  ASSERT_FALSE(quillet::testing::PathExists(folder));

  const ScopedTempDir elsewhere;
  const ScopedSymbolicLink link(elsewhere.path(), folder);
  ASSERT_TRUE(link.made());
  const std::string app = "e2e-link-folder";
  const std::filesystem::path file =
      elsewhere.path() / (std::string("heartbeats-") + app);
  bool seen = false;
  const ScriptRun run = RunInitializeApps({app}, {file}, &seen);
  ASSERT_TRUE(run.process.started) << run.process.start_error;
  EXPECT_TRUE(seen) << "no heartbeat of today within " << kHeartbeatTimeoutMs
                    << " ms";
  EXPECT_EQ(run.process.exit_code, 0u) << run.process.standard_error;
  ExpectSuccessReplies(run, 1);
  EXPECT_THAT(quillet::testing::ListFolder(elsewhere.path()),
              ::testing::ElementsAre("heartbeats-" + app));
  EXPECT_EQ(run.process.standard_output.find("ERROR: "), std::string::npos)
      << run.process.standard_output;
}

}  // namespace
}  // namespace testing
}  // namespace quillet
