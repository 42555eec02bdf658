/*
 * Checks the registry at two levels. Registries owned by a test show the name order, the warnings
 * and the once-only built-in entries directly. The process-wide registry keeps its entries until
 * the process ends, so its exact text is checked in a child process: a scenario registered under a
 * name prints the user agent after successive steps, and the last test runs it by that name and
 * compares the whole output. The locking test needs two threads but no particular registry
 * contents.
 */
#include "app/library_registry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>

#include "app/app.h"
#include "app/app_registry_lock.h"
#include "base/mutex.h"
#include "base/semaphore.h"
#include "base/testing/child_scenario.h"
#include "base/testing/log_capture.h"

namespace firebase {
namespace {

using quillet::testing::kLineEnd;
using quillet::testing::LogCapture;
using ::testing::ElementsAre;

TEST(LibraryRegistry, UserAgentListsEntriesInByteOrder) {
  LibraryRegistry registry;
  EXPECT_EQ(registry.user_agent(), "");
  registry.RegisterLibrary("b", "1");
  registry.RegisterLibrary("aa", "2");
  registry.RegisterLibrary("a", "3");
  registry.RegisterLibrary("B", "4");         // upper case sorts before lower
  // std::string compares its elements as unsigned char, so 0xC3 follows the ASCII letters even
  // where plain char is signed.
  registry.RegisterLibrary("\xc3\xa9", "5");  // bytes above 0x7f sort last
  registry.RegisterLibrary("empty", "");
  // An empty version still gets its slash, giving "empty/"; only the blank after the last entry is
  // dropped.
  EXPECT_EQ(registry.user_agent(), "B/4 a/3 aa/2 b/1 empty/ \xc3\xa9/5");
}

TEST(LibraryRegistry, VersionChangesAreLoggedOnlyWhenAVersionIsReplaced) {
  LibraryRegistry registry;
  LogCapture capture;
  registry.RegisterLibrary("lib", "");
  registry.RegisterLibrary("lib", "1.0");  // empty old version: silent
  registry.RegisterLibrary("lib", "1.0");  // same version: no change
  // Must be a copy: user_agent() returns a reference to the live string, which the next
  // registration rebuilds.
  const std::string before = registry.user_agent();
  registry.RegisterLibrary("lib", "2.0");
  std::vector<std::string> lines = capture.Lines();

  EXPECT_EQ(before, "lib/1.0");
  EXPECT_EQ(registry.user_agent(), "lib/2.0");
  EXPECT_THAT(lines, ElementsAre("WARNING: Library lib is already registered "
                                 "with version 1.0. This will be overridden "
                                 "with version 2.0."));
}

TEST(LibraryRegistry, CommonLibrariesAreRegisteredOnce) {
  LibraryRegistry registry;
  registry.RegisterLibrary("flutter-fire-core", "4.7.0");
  LogCapture capture;
  registry.RegisterCommonLibraries();
  registry.RegisterLibrary("fire-cpp-os", "linux");  // a later change ...
  registry.RegisterCommonLibraries();  // ... is not undone, and no warning
  std::vector<std::string> lines = capture.Lines();

  // The single warning below also covers the second common registration: had it run its loop
  // again, it would have put "windows" back and logged a second line.
  EXPECT_EQ(registry.user_agent(),
            "fire-cpp/13.5.0 fire-cpp-arch/x86_64 "
            "fire-cpp-buildsrc/github_action_built fire-cpp-os/linux "
            "fire-cpp-stl/MD flutter-fire-core/4.7.0");
  EXPECT_THAT(lines, ElementsAre("WARNING: Library fire-cpp-os is already "
                                 "registered with version windows. This will "
                                 "be overridden with version linux."));
}

TEST(LibraryRegistry, ProcessWideOperationsWaitForTheAppRegistryLock) {
  Semaphore done(0);
  std::thread reader;
  {
    // Taken before the thread starts, so the reader cannot get through ahead of it.
    MutexLock hold(AppRegistryLock());
    reader = std::thread([&] {
      App::GetUserAgent();
      done.Post();
    });
    EXPECT_FALSE(done.TimedWait(100));  // blocked while the lock is held
  }
  // Succeeds only because the block above has ended and released the lock; the long limit costs
  // time only on failure.
  EXPECT_TRUE(done.TimedWait(10000));
  reader.join();

  // The lock is recursive: the registry may be used while holding it.
  MutexLock hold(AppRegistryLock());
  App::GetUserAgent();
}

// The process-wide registry, watched from a fresh process: the order of
// events of a real run (the plugin registers itself, then the first and a
// second app creation register the built-in entries).
const bool kRegistered =
    quillet::testing::RegisterChildScenario("user_agent", [] {
      std::printf("[%s]\n", App::GetUserAgent().c_str());
      App::RegisterLibrary("flutter-fire-core", "4.7.0");
      std::printf("[%s]\n", App::GetUserAgent().c_str());
      // The unqualified name is the free function, which takes the lock itself; the second call
      // returns at the registry's flag.
      RegisterCommonLibraries();
      RegisterCommonLibraries();
      App::RegisterLibrary("flutter-fire-core", "4.7.0");
      std::printf("[%s]\n", App::GetUserAgent().c_str());
      App::RegisterLibrary("fire-cpp", "14.0.0");
      std::printf("[%s]\n", App::GetUserAgent().c_str());
    });

TEST(LibraryRegistry, ProcessWideRegistryFormsTheUserAgent) {
  quillet::testing::ChildOutput out =
      quillet::testing::RunChildScenario("user_agent");
  ASSERT_TRUE(out.started);
  EXPECT_EQ(out.exit_code, 0u);
  const std::string six =
      "fire-cpp/13.5.0 fire-cpp-arch/x86_64 "
      "fire-cpp-buildsrc/github_action_built fire-cpp-os/windows "
      "fire-cpp-stl/MD flutter-fire-core/4.7.0";
  const std::string warning =
      "WARNING: Library fire-cpp is already registered with version 13.5.0. "
      "This will be overridden with version 14.0.0.";
  std::string changed = six;
  // "fire-cpp" sorts first, so its entry is the first 15 characters; the blank after it stays.
  changed.replace(0, std::string("fire-cpp/13.5.0").size(), "fire-cpp/14.0.0");
  // The warning falls between the third and fourth prints because the replacement logs it before
  // the user agent is printed again.
  EXPECT_EQ(out.standard_output, std::string("[]") + kLineEnd +
                                     "[flutter-fire-core/4.7.0]" + kLineEnd +
                                     "[" + six + "]" + kLineEnd + warning +
                                     kLineEnd + "[" + changed + "]" + kLineEnd);
  if (quillet::testing::kDebugStringsObserved) {
    EXPECT_THAT(out.debug_strings, ElementsAre(warning));
  }
}

}  // namespace
}  // namespace firebase
