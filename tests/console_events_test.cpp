// Quillet started from a console, as from a command prompt: Ctrl+C there
// closes it as a user's close of its window does, so the engine stops and
// the exit code is 0. quillet_console_parent (console_parent.cpp) stands
// for the prompt. Wine raises neither Ctrl+Break nor the console's close;
// host/console_close_test.cpp drives those through the handler itself.
#include <gtest/gtest.h>

#include <string>

#include "base/testing/files.h"
#include "tests/testing/quillet_process.h"
#include "tests/testing/script_run.h"

namespace quillet {
namespace testing {
namespace {

using quillet::testing::ScopedTempDir;

TEST(ConsoleEventsTest, CtrlCInItsConsoleClosesQuilletAsAUserWould) {
  ScopedTempDir folder;
  // The application waits until the engine stops it.
  ChannelScript keep_alive;
  keep_alive.Sleep(30000);
  ASSERT_TRUE(quillet::testing::WriteFileBytes(folder.path() / "script.txt",
                                               keep_alive.text()));
  ProcessOptions options;
  options.executable = ExecutableDirectory() / "quillet_console_parent.exe";
  options.arguments = {QuilletPath().wstring()};
  options.working_directory = folder.path();
  options.environment = ScriptEnvironment(folder.path() / "script.txt",
                                          folder.path() / "replies.txt");

  const ProcessResult result = RunProcess(options);
  ASSERT_TRUE(result.started) << result.start_error;
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.exit_code, 0u) << result.standard_error;
  // The engine's shutdown stopped the application in its wait. The system's
  // default would have ended the process under it at once (on Windows with
  // STATUS_CONTROL_C_EXIT; Wine's default exits with 0).
  EXPECT_NE(
      result.standard_error.find("The channel script did not run to its end."),
      std::string::npos)
      << result.standard_error;
}

}  // namespace
}  // namespace testing
}  // namespace quillet
