// Running scenarios in a child process that the test watches, so that a
// scenario's standard output, its debugger output (on Windows, where the
// test is the child's debugger) and its exit are observed for real, and
// process-wide state starts from nothing each time.
#ifndef QUILLET_BASE_TESTING_CHILD_SCENARIO_H_
#define QUILLET_BASE_TESTING_CHILD_SCENARIO_H_

#include <functional>
#include <string>
#include <vector>

namespace quillet {
namespace testing {

#if defined(_WIN32)
// Standard output is a text stream: the C runtime writes a line end ("\n")
// as CR LF, so that is what a reader of the program's output receives.
constexpr char kLineEnd[] = "\r\n";
// The test runs the child as its debugger and sees its debug strings.
constexpr bool kDebugStringsObserved = true;
#else
constexpr char kLineEnd[] = "\n";
// There is no debugger output natively: debug_strings stays empty, and
// tests check it only where kDebugStringsObserved holds.
constexpr bool kDebugStringsObserved = false;
#endif

// What a child process left behind.
struct ChildOutput {
  bool started = false;
  std::string standard_output;
  std::vector<std::string> debug_strings;  // OutputDebugStringA texts, in order
  // Natively, a child ended by a signal reports 128 plus the signal number.
  unsigned long exit_code = 0;
};

// Registers a named piece of code that RunChildScenario can run in a child
// process. Meant for namespace-scope initialisers in test files:
//   const bool kRegistered = RegisterChildScenario("name", [] { ... });
bool RegisterChildScenario(const char* name, std::function<void()> body);

// In a child started by RunChildScenario (command line "--child <name>"):
// runs the scenario, flushes standard output and returns true, after which
// main() returns 0. Returns false in the parent. The test executable's
// main() calls it before anything else.
bool RunChildMainIfAsked(int argc, char** argv);

// Starts this executable as a child (on Windows under a debug loop), runs
// `name` there and collects its standard output, its debug strings and its
// exit code. The child's standard error goes to the test's own. A child that
// has not ended after a minute is ended, with exit code 1.
ChildOutput RunChildScenario(const std::string& name);

#if !defined(_WIN32)
// Natively: starts this executable again with `arguments` after the program
// name, `environment` ("NAME=value" entries) as its whole environment and
// `working_directory` as its working folder (empty: the test's own), and
// collects its standard output and exit code as RunChildScenario does, with
// the same time limit. RunChildScenario is this with "--child <name>".
ChildOutput RunSelf(const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment,
                    const std::string& working_directory);
#endif

}  // namespace testing
}  // namespace quillet

#endif  // QUILLET_BASE_TESTING_CHILD_SCENARIO_H_
