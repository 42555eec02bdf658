// Start-up of the real Quillet.exe: the command-line arguments that reach
// the application, the plugins registered with the engine, options
// completed from the configuration file in the working directory, and a
// bundle that lacks its data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/testing/files.h"
#include "embedding/wrapper/testing/codec_test_util.h"
#include "firebase_core/core_firebase_options.h"
#include "tests/testing/channel_values.h"
#include "tests/testing/script_run.h"

namespace quillet {
namespace testing {
namespace {

using firebase_core_windows::CoreFirebaseOptions;
using flutter::EncodableList;
using flutter::EncodableValue;

struct ArgumentsCase {
  const char* name;
  std::vector<std::wstring> arguments;
  // What the application reports on standard output.
  std::string report;
};

TEST(StartUpTest, ArgumentsReachTheApplicationAsUtf8InOrder) {
  const ArgumentsCase cases[] = {
      {"a, e acute and an empty argument",
       {L"a", L"\u00e9", L""},
       "entry-point arguments 3\r\n"
       "entry-point argument 0 [61]\r\n"
       "entry-point argument 1 [c3a9]\r\n"
       "entry-point argument 2 []\r\n"},
      {"an unpaired surrogate becomes an empty argument in its place",
       {L"a", std::wstring(1, static_cast<wchar_t>(0xD800)), L"b"},
       "entry-point arguments 3\r\n"
       "entry-point argument 0 [61]\r\n"
       "entry-point argument 1 []\r\n"
       "entry-point argument 2 [62]\r\n"},
      {"no arguments", {}, "entry-point arguments 0\r\n"},
  };
  for (const ArgumentsCase& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    ScopedTempDir folder;
    // An empty script: the application reports its arguments and closes
    // the window at once.
    const ScriptRun run =
        RunScript(ChannelScript(), folder.path(), test_case.arguments);
    ASSERT_TRUE(run.process.started) << run.process.start_error;
    EXPECT_TRUE(run.process.exited);
    EXPECT_EQ(run.process.exit_code, 0u) << run.process.standard_error;
    EXPECT_NE(run.process.standard_output.find(test_case.report),
              std::string::npos)
        << run.process.standard_output;
    EXPECT_EQ(
        CountOccurrences(run.process.standard_output, "entry-point arguments "),
        1u);
  }
}

TEST(StartUpTest, RegistersTheNinePluginsInTableOrder) {
  const std::vector<std::string> registrars = {
      "ConnectivityPlusWindowsPlugin",
      "FileSelectorWindows",
      "FirebaseCorePluginCApi",
      "FlutterSecureStorageWindowsPlugin",
      "MediaKitLibsWindowsVideoPluginCApi",
      "MediaKitVideoPluginCApi",
      "SharePlusWindowsPluginCApi",
      "UrlLauncherWindows",
      "VolumeControllerPluginCApi",
  };
  // Every registrar but the compiled-in firebase_core one belongs to a
  // plugin library, which answers on a channel of its registrar's name.
  std::vector<std::string> library_registrars;
  for (const std::string& name : registrars) {
    if (name != "FirebaseCorePluginCApi") library_registrars.push_back(name);
  }
  ChannelScript script;
  script.Send("quillet/embedding", TextBytes("registrars"));
  for (const std::string& name : library_registrars) {
    script.Send("quillet/plugins/" + name, std::vector<uint8_t>());
  }

  ScopedTempDir folder;
  const ScriptRun run = RunScript(script, folder.path());
  ASSERT_TRUE(run.process.started) << run.process.start_error;
  EXPECT_EQ(run.process.exit_code, 0u) << run.process.standard_error;
  ASSERT_TRUE(run.replies_read) << run.replies_error;
  ASSERT_EQ(run.replies.size(), 1 + library_registrars.size());

  std::string expected_list;
  for (const std::string& name : registrars) expected_list += name + "\n";
  const std::vector<uint8_t>& list = run.replies[0].bytes;
  EXPECT_EQ(std::string(list.begin(), list.end()), expected_list);

  for (size_t i = 0; i < library_registrars.size(); ++i) {
    SCOPED_TRACE(library_registrars[i]);
    EXPECT_EQ(DecodePlain(run.replies[1 + i].bytes),
              EncodableValue(library_registrars[i]))
        << quillet::testing::ToHex(run.replies[1 + i].bytes);
  }
}

// Plugins that use COM rely on the main thread being a single-threaded
// apartment; the embedding tells what the thread that answers it is.
TEST(StartUpTest, TheMainThreadIsASingleThreadedComApartment) {
  ChannelScript script;
  script.Send("quillet/embedding", TextBytes("com-apartment"));
  ScopedTempDir folder;
  const ScriptRun run = RunScript(script, folder.path());
  ASSERT_TRUE(run.process.started) << run.process.start_error;
  EXPECT_EQ(run.process.exit_code, 0u) << run.process.standard_error;
  ASSERT_TRUE(run.replies_read) << run.replies_error;
  ASSERT_EQ(run.replies.size(), 1u);
  EXPECT_EQ(
      std::string(run.replies[0].bytes.begin(), run.replies[0].bytes.end()),
      "single-threaded");
}

TEST(StartUpTest, ConfigurationFileCompletesOptionsSentWithoutThem) {
  ScopedTempDir folder;
  std::filesystem::copy_file(quillet::testing::TestDataPath(
                                 "google-services/classic-single-client.json"),
                             folder.path() / "google-services.json");
  ChannelScript script;
  // No API key, app id or project id: the file supplies those three and
  // nothing else.
  script.Send(kInitializeAppChannel,
              EncodableValue(EncodableList{EncodableValue("e2e-config"),
                                           OptionsValue(CoreFirebaseOptions(
                                               "", "", "e2e-sender", ""))}));
  script.Send(kOptionsFromResourceChannel, std::vector<uint8_t>());

  const ScriptRun run = RunScript(script, folder.path());
  ASSERT_TRUE(run.process.started) << run.process.start_error;
  EXPECT_EQ(run.process.exit_code, 0u) << run.process.standard_error;
  ASSERT_TRUE(run.replies_read) << run.replies_error;
  ASSERT_EQ(run.replies.size(), 2u);

  constexpr char kApiKey[] = "AIzaSyFoZfwV8D1Qy_MDgQtUH932Xgc_q2bUzqJ";
  constexpr char kAppId[] = "1:120936362871:android:c6d321a6ea26c018";
  EXPECT_EQ(DecodePlain(run.replies[0].bytes),
            Plain(Success(ResponseValue(
                "e2e-config", CoreFirebaseOptions(kApiKey, kAppId, "e2e-sender",
                                                  "mint-cart")))));

  CoreFirebaseOptions from_file(kApiKey, kAppId, "120936362871", "mint-cart");
  from_file.set_database_url("https://mint-cart.firebaseio.com");
  from_file.set_storage_bucket("mint-cart.appspot.com");
  EXPECT_EQ(DecodePlain(run.replies[1].bytes),
            Plain(Success(OptionsValue(from_file))));
}

TEST(StartUpTest, BundleWithoutItsDataFolderExitsWithOne) {
  ScopedTempDir folder;
  for (const auto& entry :
       std::filesystem::directory_iterator(BundleDirectory())) {
    const std::filesystem::path& path = entry.path();
    if (entry.is_regular_file() &&
        (path.extension() == ".exe" || path.extension() == ".dll")) {
      std::filesystem::copy_file(path, folder.path() / path.filename());
    }
  }
  ASSERT_TRUE(std::filesystem::exists(folder.path() / "Quillet.exe"));
  ASSERT_FALSE(std::filesystem::exists(folder.path() / "data"));

  ProcessOptions options = QuilletOptions(folder.path() / "Quillet.exe");
  options.working_directory = folder.path();
  const ProcessResult result = RunProcess(options);
  ASSERT_TRUE(result.started) << result.start_error;
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.exit_code, 1u);
  EXPECT_NE(result.standard_error.find("Failed to create view controller."),
            std::string::npos)
      << result.standard_error;
}

}  // namespace
}  // namespace testing
}  // namespace quillet
