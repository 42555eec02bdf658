// The app registry runs in child processes: its state is process-wide and
// lives until the process ends, so each scenario starts from nothing. A
// scenario prints what it saw; the test compares that, with the log lines
// around it, to what it expects.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app/app_options.h"
#include "app/heartbeat_wait.h"
#include "base/log.h"
#include "base/logger.h"
#include "base/platform_util.h"
#include "base/semaphore.h"
#include "base/testing/child_scenario.h"
#include "base/testing/files.h"
#include "base/testing/text.h"
#include "heartbeat/date_provider.h"
#include "heartbeat/heartbeat_storage.h"

namespace firebase {
namespace {

using quillet::testing::PathFromUtf8;
using quillet::testing::RegisterChildScenario;
using quillet::testing::RunChildScenario;
using ::testing::ElementsAre;

// The whole agent string the heartbeat scenario must find stored. It fixes the version,
// architecture, build source, system and runtime parts, so a build that reports another value for
// one of them fails that comparison.
constexpr char kCommonUserAgent[] =
    "fire-cpp/13.5.0 fire-cpp-arch/x86_64 "
    "fire-cpp-buildsrc/github_action_built fire-cpp-os/windows fire-cpp-stl/MD";

// Derives the three fields from one id, so a printed field shows which call supplied it:
// Options("pd") gives api_key "key-pd" and app_id "1:1:android:pd".
AppOptions Options(const std::string& project_id) {
  AppOptions options;
  options.api_key = "key-" + project_id;
  options.app_id = "1:1:android:" + project_id;
  options.project_id = project_id;
  return options;
}

// App creation keeps its heartbeat files in the user's folder, as the
// product does: these tests look there.
std::filesystem::path HeartbeatPath(const std::string& file_name) {
  return PathFromUtf8(AppDataDir("firebase-heartbeat") + "/" + file_name);
}

// Waits until the heartbeat job that App::Create queued for `app` has run.
void WaitForHeartbeat(App* app) {
  // A timeout doesn't stop the scenario. The extra output line is enough, since the tests compare
  // the child's output line by line and fail on one they don't expect.
  if (!internal::WaitForHeartbeatJobs(*app, 30000)) {
    std::printf("heartbeat job did not finish\n");
  }
}

// Joins the names with commas in the order given. An empty name still takes its place, so an empty
// name followed by "Alpha" gives ",Alpha".
std::string Names(const std::vector<App*>& apps) {
  std::string names;
  for (size_t i = 0; i < apps.size(); ++i) {
    // The separator is made a std::string first because name() is a plain C string, and two of
    // those can't be joined with +.
    names += std::string(i == 0 ? "" : ",") + apps[i]->name();
  }
  return names;
}

// Runs scenario `name` in a child; its output lines without the line ends.
std::vector<std::string> RunScenario(const char* name) {
  // The checks are EXPECT and not ASSERT because gtest's ASSERT macros need a function that
  // returns void. The lines are returned even after a failed check, so callers that use back() or
  // an index first assert that there are enough of them.
  quillet::testing::ChildOutput out = RunChildScenario(name);
  EXPECT_TRUE(out.started);
  EXPECT_EQ(out.exit_code, 0u);
  return quillet::testing::SplitLines(out.standard_output);
}

// Keeps a heartbeat file as it was before a test that may write it.
class PreservedFile {
 public:
  // Reads the file at once, so the object must be built before the child runs and must outlive it.
  // As a local at the top of a test it does both, and the destructor puts the old state back even
  // when an assertion ends the test early.
  explicit PreservedFile(const std::string& file_name)
      : path_(HeartbeatPath(file_name)),
        bytes_(quillet::testing::ReadFileBytes(path_)) {}
  ~PreservedFile() {
    // Tests whether there were bytes to keep, not whether they were empty: a file of zero length
    // is written back, while a file that did not exist before is removed again.
    if (bytes_) {
      quillet::testing::WriteFileBytes(path_, *bytes_);
    } else {
      quillet::testing::RemovePath(path_);
    }
  }
  // A copy would restore the same file a second time, when its own destructor ran.
  PreservedFile(const PreservedFile&) = delete;
  PreservedFile& operator=(const PreservedFile&) = delete;

 private:
  // Must stay declared before bytes_. Members are initialised in declaration order, and bytes_ is
  // read through path_.
  std::filesystem::path path_;
  std::optional<std::string> bytes_;
};

// The values don't matter, only the calls that produce them: they run during static
// initialisation, so each scenario is known by its name before a test asks for it. The names here
// must match those passed to RunScenario.
const bool kScenarios[] = {
    RegisterChildScenario(
        "registry_order",
        [] {
          std::printf("before: [%s] find=%d\n", Names(App::GetApps()).c_str(),
                      App::Find("a") != nullptr);
          // Created in the order b, default, a, so the expected listing "a,b,__FIRAPP_DEFAULT"
          // can't come from creation order. Plain name order can't give it either: '_' sorts
          // before 'a' in ASCII, which would put the default app first.
          App* b = App::Create(Options("pb"), "b");
          App* d = App::Create(Options("pd"), kDefaultAppName);
          App* a = App::Create(Options("pa"), "a");
          std::printf("after: [%s]\n", Names(App::GetApps()).c_str());
          std::printf("find: %d %d %d\n", App::Find("a") == a,
                      App::Find("b") == b, App::Find(kDefaultAppName) == d);
          std::printf("options: %s %s\n", a->options().project_id.c_str(),
                      d->options().api_key.c_str());
          for (App* app : {a, b, d}) WaitForHeartbeat(app);
        }),
    RegisterChildScenario(
        "same_name_twice",
        [] {
          App* first = App::Create(Options("first"), "twice");
          // The options differ from the first call's, so printing "first" as the project shows
          // that the second set was dropped.
          App* second = App::Create(Options("second"), "twice");
          std::printf("same: %d project: %s apps: %zu\n", first == second,
                      second->options().project_id.c_str(),
                      App::GetApps().size());
          WaitForHeartbeat(first);
        }),
    RegisterChildScenario(
        "names_are_exact",
        [] {
          App* upper = App::Create(Options("p"), "Alpha");
          // An empty name is a name of its own and doesn't stand for the default app, which is why
          // the last line of this scenario expects no default app.
          App* empty = App::Create(Options("p"), "");
          std::printf(
              "Alpha: %d alpha: %d ALPHA: %d\n", App::Find("Alpha") == upper,
              App::Find("alpha") != nullptr, App::Find("ALPHA") != nullptr);
          std::printf("empty: %d name: [%s] apps: [%s]\n",
                      App::Find("") == empty, empty->name(),
                      Names(App::GetApps()).c_str());
          // The default app is found by its name only.
          std::printf("default: %d\n", App::Find(kDefaultAppName) != nullptr);
          WaitForHeartbeat(upper);
          WaitForHeartbeat(empty);
        }),
    RegisterChildScenario(
        "rejected",
        [] {
          // The working directory holds no google-services.json here, so nothing can fill in the
          // empty options; options_from_file shows the opposite case. Destructors run in reverse
          // order, so the directory scope must stay declared after the folder it points into.
          quillet::testing::ScopedTempDir empty_folder;
          quillet::testing::ScopedWorkingDirectory in_empty(
              empty_folder.path());
          App* app = App::Create(AppOptions(), "app-registry-rejected");
          // Each field covers one effect a rejected create must not have: a returned app, a
          // registry entry, a registered library in the user agent and a heartbeat file. There is
          // no app, hence no heartbeat wait.
          std::printf(
              "result: created=%d found=%d apps=%zu agent=[%s] file=%d\n",
              app != nullptr, App::Find("app-registry-rejected") != nullptr,
              App::GetApps().size(), App::GetUserAgent().c_str(),
              quillet::testing::PathExists(
                  HeartbeatPath("heartbeats-app-registry-rejected")));
        }),
    RegisterChildScenario(
        "options_from_file",
        [] {
          quillet::testing::ScopedTempDir folder;
          std::filesystem::copy_file(
              quillet::testing::TestDataPath(
                  "google-services/classic-single-client.json"),
              folder.path() / "google-services.json");
          quillet::testing::ScopedWorkingDirectory in_folder(folder.path());
          AppOptions options;
          // Only project_id is left for the file to supply. The two values set here must come
          // through unchanged, and the expected line shows just "mint-cart" added, with the other
          // three fields still empty.
          options.api_key = "caller-key";
          options.app_id = "caller-app";
          App* app = App::Create(options, "app-registry-from-file");
          const AppOptions& o = app->options();
          std::printf("options: [%s] [%s] [%s] [%s] [%s] [%s]\n",
                      o.package_name.c_str(), o.api_key.c_str(),
                      o.app_id.c_str(), o.project_id.c_str(),
                      o.storage_bucket.c_str(), o.database_url.c_str());
          WaitForHeartbeat(app);
        }),
    RegisterChildScenario(
        "heartbeat",
        [] {
          App* app = App::Create(Options("hb"), "app-registry-heartbeat");
          // The controller made the file on this thread, before returning.
          std::printf("file after create: %d\n",
                      quillet::testing::PathExists(
                          HeartbeatPath("heartbeats-app-registry-heartbeat")));
          // The stored dates are read below, so the job has to finish first; otherwise the read
          // could come before the date is written.
          WaitForHeartbeat(app);
          Logger logger(&SystemLogger::Get(), LogLevel::Verbose);
          // The key has an empty package name, hence the leading full stop. The file name leaves
          // full stops out: ".app-registry-heartbeat" is kept in
          // "heartbeats-app-registry-heartbeat".
          heartbeat::HeartbeatStorage storage(".app-registry-heartbeat",
                                              logger);
          heartbeat::StoredHeartbeats stored;
          storage.Read(&stored);
          const std::string today = heartbeat::DateProviderImpl().GetDate();
          std::printf("last logged today: %d\n",
                      stored.last_logged_date == today);
          // The test expects a single agent with a single date, which holds because it removes the
          // file before starting the child.
          for (const auto& entry : stored.dates_by_agent) {
            std::printf("agent [%s]: %zu date(s), today: %d\n",
                        entry.first.c_str(), entry.second.size(),
                        entry.second.back() == today);
          }
          // The key is the package name, a full stop and the name.
          AppOptions with_package = Options("pkg");
          // With a package name the key becomes "com.example.app-registry-package", and the file
          // "heartbeats-comexampleapp-registry-package" once the full stops are gone.
          with_package.package_name = "com.example";
          WaitForHeartbeat(App::Create(with_package, "app-registry-package"));
          std::printf("package file: %d\n",
                      quillet::testing::PathExists(HeartbeatPath(
                          "heartbeats-comexampleapp-registry-package")));
        }),
    RegisterChildScenario("debug_log",
                          [] {
                            // Has to come before the create call, whose debug lines are what the
                            // test reads.
                            SetLogLevel(LogLevel::Debug);
                            AppOptions options = Options("dbg");
                            options.database_url = "https://db";
                            options.messaging_sender_id = "sender";
                            options.storage_bucket = "bucket";
                            App* app =
                                App::Create(options, "app-registry-debug");
                            // Prints the low 32 bits of the pointer, the form the log line uses:
                            // 0x00007ff612345678 would print as 0x12345678. The test expects this
                            // as the third line, after the two log lines.
                            std::printf("address: 0x%08x\n",
                                        static_cast<unsigned int>(
                                            reinterpret_cast<uintptr_t>(app)));
                            WaitForHeartbeat(app);
                          }),
};

// Many threads at once create apps, find them, list them, register
// libraries and log: a scenario for ThreadSanitizer above all, whose output
// also shows that every log line stays whole and none is lost.
constexpr int kConcurrentThreads = 4;
// Also the number of versions each thread registers for its library: 0 to 5, so five of them
// replace an earlier one.
constexpr int kAppsPerThread = 6;
constexpr int kLinesPerThread = 40;

// Used by the scenario and by the test that checks it, so names and heartbeat file names agree on
// both sides.
std::string ConcurrentAppName(int thread, int index) {
  return "app-registry-concurrent-" + std::to_string(thread) + "-" +
         std::to_string(index);
}

// Long enough that a line written in pieces would show.
std::string ConcurrentLine(int thread, int index) {
  // Each thread repeats its own letter, 'a' for thread 0 up to 'd' for thread 3, so text from
  // another thread inside a line is easy to spot.
  return "thread " + std::to_string(thread) + " line " + std::to_string(index) +
         " " + std::string(150, 'a' + thread);
}

// Takes the version being replaced. Versions go up by one, so LibraryWarning(2, 4) is the warning
// for concurrent-lib-2 going from 4 to 5.
std::string LibraryWarning(int thread, int version) {
  return "WARNING: Library concurrent-lib-" + std::to_string(thread) +
         " is already registered with version " + std::to_string(version) +
         ". This will be overridden with version " +
         std::to_string(version + 1) + ".";
}

// The threads wait on one semaphore so that their work overlaps. Each writes only to its own slot
// of created and failures, which therefore need no lock, and failures are printed after the joins
// so that they don't mix with the log lines under test.
const bool kConcurrentScenario = RegisterChildScenario("concurrent", [] {
  Semaphore go(0);
  // Sized before a thread starts: growing it later would move the elements while threads write to
  // them.
  std::vector<std::vector<App*>> created(kConcurrentThreads);
  std::vector<std::string> failures[kConcurrentThreads];
  std::vector<std::thread> threads;
  for (int t = 0; t < kConcurrentThreads; ++t) {
    // The index is captured by value, since the loop variable goes on changing while the thread
    // runs.
    threads.emplace_back([&, t] {
      if (!go.TimedWait(30000)) failures[t].push_back("no start");
      const std::string library = "concurrent-lib-" + std::to_string(t);
      int line = 0;
      for (int i = 0; i < kAppsPerThread; ++i) {
        const std::string name = ConcurrentAppName(t, i);
        App* app = App::Create(Options("concurrent"), name.c_str());
        if (app == nullptr || App::Find(name.c_str()) != app) {
          failures[t].push_back("not found: " + name);
        }
        // Other threads may be adding apps meanwhile, so only this thread's own app, created just
        // above, is sure to be in the list.
        const std::vector<App*> apps = App::GetApps();
        if (std::find(apps.begin(), apps.end(), app) == apps.end()) {
          failures[t].push_back("not listed: " + name);
        }
        created[t].push_back(app);
        App::RegisterLibrary(library.c_str(), std::to_string(i).c_str());
        // The result is dropped; the call is here to read the library registry while other threads
        // change it.
        App::GetUserAgent();
        // The division rounds down: 40 / 6 is 6 lines for each app, 36 in all. The loop after this
        // one writes the remaining 4.
        for (int j = 0; j < kLinesPerThread / kAppsPerThread; ++j) {
          LogWarning("%s", ConcurrentLine(t, line++).c_str());
        }
      }
      while (line < kLinesPerThread) {
        LogWarning("%s", ConcurrentLine(t, line++).c_str());
      }
    });
  }
  for (int t = 0; t < kConcurrentThreads; ++t) go.Post();
  // The joins must come before created and failures are read, as nothing else orders those reads
  // after the threads' writes.
  for (std::thread& thread : threads) thread.join();

  for (int t = 0; t < kConcurrentThreads; ++t) {
    for (const std::string& failure : failures[t]) {
      std::printf("failure: %s\n", failure.c_str());
    }
    for (App* app : created[t]) {
      if (app != nullptr) WaitForHeartbeat(app);
    }
  }
  std::printf("apps: %s\n", Names(App::GetApps()).c_str());
});

TEST(AppRegistry, ManyThreadsCreateFindListRegisterAndLogAtOnce) {
  std::vector<std::string> names;
  for (int t = 0; t < kConcurrentThreads; ++t) {
    for (int i = 0; i < kAppsPerThread; ++i) {
      names.push_back(ConcurrentAppName(t, i));
      // These names belong to this test alone, so their files are removed before and after the run
      // instead of being preserved.
      quillet::testing::RemovePath(HeartbeatPath("heartbeats-" + names.back()));
    }
  }
  std::vector<std::string> lines = RunScenario("concurrent");
  for (const std::string& name : names) {
    quillet::testing::RemovePath(HeartbeatPath("heartbeats-" + name));
  }
  ASSERT_FALSE(lines.empty());

  // The listing comes last: every app, in name order.
  std::sort(names.begin(), names.end());
  std::string listed;
  for (const std::string& name : names) {
    listed += (listed.empty() ? "" : ",") + name;
  }
  EXPECT_EQ(lines.back(), "apps: " + listed);
  lines.pop_back();

  // Before it, every log line once and whole, in any order across threads:
  // each thread's own lines, and a warning for each replaced version of its
  // library.
  std::vector<std::string> expected;
  for (int t = 0; t < kConcurrentThreads; ++t) {
    for (int j = 0; j < kLinesPerThread; ++j) {
      expected.push_back("WARNING: " + ConcurrentLine(t, j));
    }
    // Stops one short because the first registration replaces nothing: versions 0 to 4 are each
    // replaced once, giving five warnings a thread.
    for (int version = 0; version + 1 < kAppsPerThread; ++version) {
      expected.push_back(LibraryWarning(t, version));
    }
  }
  std::sort(expected.begin(), expected.end());
  std::sort(lines.begin(), lines.end());
  // Both sides are sorted, so order doesn't count but number does: 4 threads with 40 lines and 5
  // warnings make 180. A lost, doubled or broken line, or a "failure:" line from the scenario,
  // makes them differ.
  EXPECT_EQ(lines, expected);
}

TEST(AppRegistry, ListsAppsInNameOrderWithTheDefaultAppLast) {
  PreservedFile a("heartbeats-a"), b("heartbeats-b"),
      d("heartbeats-__FIRAPP_DEFAULT");
  EXPECT_THAT(RunScenario("registry_order"),
              ElementsAre("before: [] find=0", "after: [a,b,__FIRAPP_DEFAULT]",
                          "find: 1 1 1", "options: pa key-pd"));
}

TEST(AppRegistry, ASecondCreateOfANameReturnsTheFirstAppUnchanged) {
  PreservedFile twice("heartbeats-twice");
  EXPECT_THAT(RunScenario("same_name_twice"),
              ElementsAre("ERROR: App twice already created, options will not "
                          "be applied.",
                          "same: 1 project: first apps: 1"));
}

TEST(AppRegistry, NamesAreMatchedExactlyAndMayBeEmpty) {
  // The app with the empty name has nothing after the prefix, so its file is just "heartbeats-".
  PreservedFile alpha("heartbeats-Alpha"), empty("heartbeats-");
  EXPECT_THAT(RunScenario("names_are_exact"),
              ElementsAre("Alpha: 1 alpha: 0 ALPHA: 0",
                          "empty: 1 name: [] apps: [,Alpha]", "default: 0"));
}

TEST(AppRegistry, RejectedOptionsRegisterNothingAndStartNoHeartbeat) {
  const std::vector<std::string> lines = RunScenario("rejected");
  ASSERT_FALSE(lines.empty());
  // The options code explains the rejection in error lines of its own.
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    EXPECT_THAT(lines[i], ::testing::StartsWith("ERROR: "));
  }
  EXPECT_EQ(lines.back(), "result: created=0 found=0 apps=0 agent=[] file=0");
}

TEST(AppRegistry, MissingRequiredOptionsComeFromTheConfigurationFile) {
  PreservedFile file("heartbeats-app-registry-from-file");
  EXPECT_THAT(RunScenario("options_from_file"),
              ElementsAre("options: [] [caller-key] [caller-app] [mint-cart] "
                          "[] []"));
}

TEST(AppRegistry, CreatingAnAppLogsItsFirstHeartbeatUnderItsKey) {
  PreservedFile file("heartbeats-app-registry-heartbeat"),
      package("heartbeats-comexampleapp-registry-package");
  // Must follow the PreservedFile above, which has already read the old bytes and will put them
  // back. Without the removal, dates from earlier runs could be counted, and the file could exist
  // before the app is created.
  quillet::testing::RemovePath(
      HeartbeatPath("heartbeats-app-registry-heartbeat"));
  EXPECT_THAT(RunScenario("heartbeat"),
              ElementsAre("file after create: 1", "last logged today: 1",
                          std::string("agent [") + kCommonUserAgent +
                              "]: 1 date(s), today: 1",
                          "package file: 1"));
}

TEST(AppRegistry, DebugLevelShowsCreationAndRegistration) {
  PreservedFile file("heartbeats-app-registry-debug");
  const std::vector<std::string> lines = RunScenario("debug_log");
  // An ASSERT, because the lines below index up to lines[2].
  ASSERT_EQ(lines.size(), 3u);
  // The address changes from run to run, so the expected log line is built from the one the child
  // printed.
  const std::string address = lines[2].substr(std::string("address: ").size());
  EXPECT_EQ(lines[0],
            "DEBUG: Creating Firebase App app-registry-debug for Firebase C++ "
            "13.5.0");
  EXPECT_EQ(lines[1],
            "DEBUG: Added app name=app-registry-debug: options, "
            "api_key=key-dbg, app_id=1:1:android:dbg, database_url=https://db, "
            "messaging_sender_id=sender, storage_bucket=bucket, "
            "project_id=dbg (" +
                address + ")");
}

}  // namespace
}  // namespace firebase
