// The heartbeat file of an app created through the channel by the real
// Quillet.exe, read from the prefix's local application-data folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "base/testing/files.h"
#include "embedding/wrapper/testing/codec_test_util.h"
#include "firebase_core/core_firebase_options.h"
#include "flatbuffers/flatbuffers.h"
#include "heartbeat/heartbeat_file_generated.h"
#include "tests/channel_values.h"
#include "tests/script_run.h"

namespace quillet_tests {
namespace {

using firebase::testing::LocalAppDataPath;
using firebase::testing::ReadFileBytes;
using firebase::testing::ScopedTempDir;
using firebase_core_windows::CoreFirebaseOptions;
using flutter::EncodableList;
using flutter::EncodableValue;

constexpr char kAppName[] = "e2e-heartbeat";
constexpr char kUserAgent[] =
    "fire-cpp/13.5.0 fire-cpp-arch/x86_64 "
    "fire-cpp-buildsrc/github_action_built "
    "fire-cpp-os/windows fire-cpp-stl/MD flutter-fire-core/4.7.0";
// The heartbeat job runs on its own thread after initializeApp has been
// answered; the script gives it this long before the window closes.
constexpr unsigned kHeartbeatJobMs = 1500;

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

ScriptRun RunInitializeApp() {
  ChannelScript script;
  script.Send(kInitializeAppChannel,
              EncodableValue(EncodableList{
                  EncodableValue(kAppName),
                  OptionsValue(CoreFirebaseOptions(
                      "AIzaE2eHeartbeatKey", "1:3000:windows:heartbeat", "3000",
                      "e2e-heartbeat-project"))}));
  script.Sleep(kHeartbeatJobMs);
  ScopedTempDir folder;
  return RunScript(script, folder.path());
}

TEST(HeartbeatTest, FirstRunRecordsTodayAndASecondRunTheSameDayKeepsTheFile) {
  // Quillet keeps it in the prefix's real local application-data folder:
  // that is what this test checks.
  const std::filesystem::path local = LocalAppDataPath();
  ASSERT_FALSE(local.empty());
  // The app key is "." and the app name; the file name drops the dot.
  const std::filesystem::path file =
      local / "firebase-heartbeat" / (std::string("heartbeats-") + kAppName);
  firebase::testing::RemovePath(file);  // absent in a fresh prefix

  const std::string day_before = TodayUtc();
  const ScriptRun first = RunInitializeApp();
  const std::string day_after = TodayUtc();
  ASSERT_TRUE(first.process.started) << first.process.start_error;
  EXPECT_EQ(first.process.exit_code, 0u) << first.process.standard_error;
  ASSERT_TRUE(first.replies_read) << first.replies_error;
  ASSERT_EQ(first.replies.size(), 1u);
  // A success reply is a list of one element.
  const EncodableValue reply = DecodePlain(first.replies[0].bytes);
  const auto* reply_list = std::get_if<EncodableList>(&reply);
  ASSERT_TRUE(reply_list != nullptr && reply_list->size() == 1u)
      << flutter::testing::DebugString(reply);

  ASSERT_TRUE(firebase::testing::PathExists(file))
      << firebase::testing::PathToUtf8(file);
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
  const ScriptRun second = RunInitializeApp();
  ASSERT_TRUE(second.process.started) << second.process.start_error;
  EXPECT_EQ(second.process.exit_code, 0u) << second.process.standard_error;
  EXPECT_EQ(ReadFileBytes(file), bytes);
  const FILETIME rewritten = LastWriteTime(file);
  EXPECT_EQ(CompareFileTime(&written, &rewritten), 0)
      << "the file was written again";
}

}  // namespace
}  // namespace quillet_tests
