// The export that takes a standard-library string, across the two
// compilers: a FlutterFire plugin built by the other compiler
// (tests/testing/firebase_plugin_app.cpp, run as the application) registers
// through this build's Quillet.exe, and its constants reach the reply.
//
// QUILLET_OTHER_COMPILER_BUILD names the other compiler's build folder
// (scripts/test.sh sets it when both builds are there); without it the test
// has nothing to run against and is skipped.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/testing/files.h"
#include "embedding/wrapper/testing/codec_test_util.h"
#include "firebase_core/core_firebase_options.h"
#include "tests/testing/channel_values.h"
#include "tests/testing/quillet_process.h"
#include "tests/testing/script_run.h"

namespace quillet {
namespace testing {
namespace {

#if defined(__clang__)
constexpr char kOtherCompiler[] = "gcc";
#else
constexpr char kOtherCompiler[] = "clang";
#endif

TEST(CrossCompilerTest, AFlutterFirePluginOfTheOtherCompilerRegisters) {
  const std::filesystem::path other_build =
      EnvironmentValue(L"QUILLET_OTHER_COMPILER_BUILD");
  if (other_build.empty()) {
    GTEST_SKIP() << "QUILLET_OTHER_COMPILER_BUILD is not set";
  }
  const std::filesystem::path other_app =
      other_build / "tests" / "firebase_plugin_app.dll";
  ASSERT_TRUE(PathExists(other_app)) << PathToUtf8(other_app);

  // This build's bundle, with the other compiler's plugin as its
  // application.
  const ScopedTempDir root;
  const std::filesystem::path bundle = root.path() / "bundle";
  std::filesystem::copy(BundleDirectory(), bundle,
                        std::filesystem::copy_options::recursive);
  std::filesystem::copy_file(other_app, bundle / "data" / "app.so",
                             std::filesystem::copy_options::overwrite_existing);
  ASSERT_TRUE(MakeFolder(root.path() / "work"));

  ChannelScript script;
  script.Send(kInitializeAppChannel,
              flutter::EncodableValue(flutter::EncodableList{
                  flutter::EncodableValue("cross-compiler"),
                  OptionsValue(firebase_core_windows::CoreFirebaseOptions(
                      "cross-key", "1:1:android:cross", "1", "cross"))}));
  const ScriptRun run =
      RunScript(script, root.path() / "work", {}, bundle / "Quillet.exe");
  ASSERT_TRUE(run.process.started) << run.process.start_error;
  EXPECT_EQ(run.process.exit_code, 0u) << run.process.standard_error;
  ASSERT_TRUE(run.replies_read) << run.replies_error;
  ASSERT_EQ(run.replies.size(), 1u);

  // [["CoreInitializeResponse", [name, options, null, constants]]]
  const flutter::EncodableValue reply = DecodePlain(run.replies[0].bytes);
  const auto* success = std::get_if<flutter::EncodableList>(&reply);
  ASSERT_TRUE(success != nullptr && success->size() == 1u)
      << DebugString(reply);
  const auto& response = std::get<flutter::EncodableList>((*success)[0]);
  const auto& fields = std::get<flutter::EncodableList>(response.at(1));
  const auto& constants = std::get<flutter::EncodableMap>(fields.at(3));
  const flutter::EncodableMap expected = {
      {flutter::EncodableValue("plugins.quillet.test/compiler"),
       flutter::EncodableValue(
           flutter::EncodableMap{{flutter::EncodableValue("compiler"),
                                  flutter::EncodableValue(kOtherCompiler)}})}};
  EXPECT_EQ(constants, expected) << DebugString(reply);
}

}  // namespace
}  // namespace testing
}  // namespace quillet
