/*
 * Checks argument quoting against the system's own parser, and child start, output capture and
 * forced ending by running this same executable again as the child. The scenarios are registered
 * while statics are initialised, so parent and child both hold them, and "--child" with a name
 * selects one. What the child sees of its environment and folder travels back as printed text,
 * which the parent compares with what it asked for.
 */
#include "base/testing/child_process.h"

#include <windows.h>
// CommandLineToArgvW is declared with the shell's functions.
#include <shellapi.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/testing/child_scenario.h"
#include "base/testing/files.h"
#include "base/win/module_path.h"
#include "base/win/unique_resource.h"
#include "base/win/utf16.h"

namespace quillet {
namespace testing {
namespace {

constexpr wchar_t kSetVariable[] = L"QUILLET_CHILD_PROCESS_TEST_SET";
constexpr wchar_t kRemovedVariable[] = L"QUILLET_CHILD_PROCESS_TEST_REMOVED";
constexpr wchar_t kKeptVariable[] = L"QUILLET_CHILD_PROCESS_TEST_KEPT";

// The value of `name` in this process's environment, "(unset)" when absent.
std::string Variable(const wchar_t* name) {
  const wchar_t* value = _wgetenv(name);
  return value == nullptr ? "(unset)" : quillet::win::Utf16ToUtf8Lossy(value);
}

// The initialiser is here for its side effect: registration has to happen before
// RunChildMainIfAsked searches the list.
const bool kScenarios[] = {
    RegisterChildScenario(
        "report_environment",
        [] {
          std::printf("set=[%s] removed=[%s] kept=[%s]\n",
                      Variable(kSetVariable).c_str(),
                      Variable(kRemovedVariable).c_str(),
                      Variable(kKeptVariable).c_str());
          std::printf("folder=[%s]\n",
                      PathToUtf8(std::filesystem::current_path()).c_str());
          std::fputs("to standard error\n", stderr);
        }),
    RegisterChildScenario("never_ends",
                          [] {
                            // Nothing sets this event, so the wait lasts until the parent
                            // terminates the process.
                            const quillet::win::UniqueHandle never(
                                CreateEventW(nullptr, TRUE, FALSE, nullptr));
                            WaitForSingleObject(never.get(), INFINITE);
                          }),
};

// Options that run this test executable's child scenario `name`.
ProcessOptions ScenarioOptions(const wchar_t* name) {
  ProcessOptions options;
  options.executable = std::filesystem::path(quillet::win::ModulePath());
  options.arguments = {L"--child", name};
  return options;
}

// Sets a variable of this process for the object's life.
class ScopedVariable {
 public:
  ScopedVariable(const wchar_t* name, const wchar_t* value) : name_(name) {
    // This changes the system's environment block, which Start copies from, so the variable must
    // be set before the child starts.
    SetEnvironmentVariableW(name_, value);
  }
  // Removes the variable instead of restoring an earlier value, so use names that are not
  // otherwise set.
  ~ScopedVariable() { SetEnvironmentVariableW(name_, nullptr); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const wchar_t* name_;
};

TEST(QuoteArgument, ArgumentsComeBackFromTheSystemUnchanged) {
  // The cases cover each quoting branch. The two backslashes before the quote in back\\"mixed
  // become 2 * 2 + 1 = 5, while a trailing backslash is doubled only when the argument needs
  // quotes, as in the folder with a space.
  const std::vector<std::wstring> arguments = {
      L"plain",           L"",
      L"two words",       L"tab\there",
      L"quote\"inside",   L"\"quoted\"",
      L"trailing\\",      L"C:\\a folder\\",
      L"back\\\\\"mixed", L"\\\\server\\share",
      L"caf\u00E9",
  };
  // The parser treats the first token as the program name under simpler rules, so a placeholder
  // takes that slot and the arguments start at index 1.
  std::wstring command_line = L"program.exe";
  for (const std::wstring& argument : arguments) {
    command_line += L" " + QuoteArgument(argument);
  }
  int count = 0;
  const quillet::win::UniqueLocalBuffer<LPWSTR*> parsed(
      CommandLineToArgvW(command_line.c_str(), &count));
  ASSERT_TRUE(parsed);
  ASSERT_EQ(count, static_cast<int>(arguments.size()) + 1);
  for (size_t i = 0; i < arguments.size(); ++i) {
    SCOPED_TRACE(quillet::win::Utf16ToUtf8Lossy(arguments[i]));
    EXPECT_EQ(parsed.get()[i + 1], arguments[i]);
  }
}

TEST(ChildProcess, GetsItsOwnEnvironmentAndFolderAndBothOutputsAreRead) {
  // Both variables exist in the parent, so "(unset)" in the child proves removal and not mere
  // absence.
  const ScopedVariable removed(kRemovedVariable, L"from the test");
  const ScopedVariable kept(kKeptVariable, L"from the test");
  const ScopedTempDir folder;
  ProcessOptions options = ScenarioOptions(L"report_environment");
  options.working_directory = folder.path();
  options.environment = {{kSetVariable, L"caf\u00E9"}};
  options.removed_environment = {kRemovedVariable};

  const ProcessResult result = RunProcess(options);
  ASSERT_TRUE(result.started) << result.start_error;
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.exit_code, 0u);
  // The child's text-mode streams turn \n into \r\n, and the é set as UTF-16 comes back as the
  // UTF-8 bytes C3 A9.
  EXPECT_EQ(result.standard_output,
            "set=[caf\xC3\xA9] removed=[(unset)] kept=[from the test]\r\n"
            "folder=[" +
                PathToUtf8(folder.path()) + "]\r\n");
  EXPECT_EQ(result.standard_error, "to standard error\r\n");
}

TEST(ChildProcess, AChildThatDoesNotEndIsEnded) {
  ChildProcess child;
  std::string error;
  ASSERT_TRUE(child.Start(ScenarioOptions(L"never_ends"), &error)) << error;
  // A zero timeout only polls, and the child is left running for Terminate to end.
  EXPECT_FALSE(child.WaitForExit(0));
  child.Terminate();
  EXPECT_EQ(child.exit_code(), 1u);
  // The handle stays open after Terminate, so the process object can still be queried.
  EXPECT_EQ(WaitForSingleObject(child.process(), 0), WAIT_OBJECT_0);
}

TEST(ChildProcess, AMissingProgramIsAStartError) {
  ProcessOptions options;
  options.executable = ExecutableDirectory() / "no-such-program.exe";
  const ProcessResult result = RunProcess(options);
  EXPECT_FALSE(result.started);
  EXPECT_NE(result.start_error.find("no-such-program.exe"), std::string::npos)
      << result.start_error;
}

}  // namespace
}  // namespace testing
}  // namespace quillet
