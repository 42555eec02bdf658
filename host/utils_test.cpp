// OpenConsole: for real in a child process (a console it allocates, and
// both streams on it), and its failure paths through replaced calls.
#include "host/utils.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <io.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/testing/child_scenario.h"

namespace quillet {
namespace host {
namespace {

// Whether descriptor `descriptor` writes to a console. Only a console
// handle takes WriteConsoleW (a pipe, a file or a closed descriptor refuse
// it).
bool WritesToAConsole(int descriptor) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
  DWORD written = 0;
  return handle != INVALID_HANDLE_VALUE &&
         WriteConsoleW(handle, L"", 0, &written, nullptr) != FALSE;
}

// The child gives up the console it started with (a console program has
// one), opens its own and ends with 1 when standard output, 2 when standard
// error (3 when both) do not write to it.
const bool kOpenConsoleScenario =
    quillet::testing::RegisterChildScenario("open-console", [] {
      FreeConsole();
      OpenConsole();
      std::exit((WritesToAConsole(1) ? 0 : 1) | (WritesToAConsole(2) ? 0 : 2));
    });

TEST(OpenConsole, PointsStandardOutputAndErrorAtTheNewConsole) {
  const quillet::testing::ChildOutput child =
      quillet::testing::RunChildScenario("open-console");
  ASSERT_TRUE(child.started);
  EXPECT_EQ(child.exit_code, 0u)
      << "1: standard output, 2: standard error, 3: both not on the console";
}

// What the replaced calls did, in order, and what they answer.
struct ConsoleScript {
  bool console = true;
  errno_t stdout_reopened = 0;
  errno_t stderr_reopened = 0;
  // Standard output's file number after its reopening.
  int stdout_file_number = 1;
  std::vector<std::string> calls;
};
ConsoleScript* g_script = nullptr;

const char* StreamName(FILE* stream) {
  return stream == stdout ? "stdout" : stream == stderr ? "stderr" : "other";
}

BOOL WINAPI FakeAllocConsole() {
  g_script->calls.push_back("alloc");
  return g_script->console;
}
errno_t FakeReopen(FILE** reopened, const char* path, const char* mode,
                   FILE* stream) {
  g_script->calls.push_back(std::string("reopen ") + StreamName(stream) + " " +
                            path + " " + mode);
  *reopened = nullptr;
  return stream == stdout ? g_script->stdout_reopened
                          : g_script->stderr_reopened;
}
int FakeFileNumber(FILE* stream) {
  return stream == stdout ? g_script->stdout_file_number : -1;
}
int FakeDuplicate(int source, int target) {
  g_script->calls.push_back("dup " + std::to_string(source) + " " +
                            std::to_string(target));
  return 0;
}

TEST(OpenConsole, ReopensBothStreamsAndFallsBackOnlyToADescriptor) {
  const std::string kAlloc = "alloc";
  const std::string kStdout = "reopen stdout CONOUT$ w";
  const std::string kStderr = "reopen stderr CONOUT$ w";
  const struct {
    const char* name;
    bool console;
    errno_t stdout_reopened;
    errno_t stderr_reopened;
    int stdout_file_number;
    std::vector<std::string> expected;
  } rows[] = {
      {"no console: nothing else", false, 0, 0, 1, {kAlloc}},
      {"both reopened", true, 0, 0, 1, {kAlloc, kStdout, kStderr}},
      {"stdout not reopened, still a descriptor",
       true,
       EACCES,
       0,
       5,
       {kAlloc, kStdout, "dup 5 1", kStderr}},
      // The failed reopening closed standard output: -1 is no descriptor.
      {"stdout not reopened and closed",
       true,
       EACCES,
       0,
       -1,
       {kAlloc, kStdout, kStderr}},
      {"stderr not reopened follows stdout",
       true,
       0,
       EACCES,
       1,
       {kAlloc, kStdout, kStderr, "dup 1 2"}},
      {"neither reopened, stdout closed",
       true,
       EACCES,
       EACCES,
       -1,
       {kAlloc, kStdout, kStderr}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ConsoleScript script;
    script.console = row.console;
    script.stdout_reopened = row.stdout_reopened;
    script.stderr_reopened = row.stderr_reopened;
    script.stdout_file_number = row.stdout_file_number;
    g_script = &script;
    OpenConsoleWith(ConsoleCalls{FakeAllocConsole, FakeReopen, FakeFileNumber,
                                 FakeDuplicate});
    g_script = nullptr;
    EXPECT_EQ(script.calls, row.expected);
  }
}

}  // namespace
}  // namespace host
}  // namespace quillet
