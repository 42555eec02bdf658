// Measures, in one run, how long App::Create of a new app takes on the
// calling thread, and how long after it returns the heartbeat job that it
// started has finished on the app's scheduler thread (a first-day job: it
// reads an empty file and writes a new one). Beside it, in the same rounds,
// it runs the floor: a small function that makes exactly the system calls
// that creating an app must make, and nothing else (listed at FloorCreate),
// and the verdict sets App::Create's 10th percentile against the floor's.
//
// Why not the median: both start a thread, and in some rounds the new
// thread's start-up (Wine's, several hundred microseconds of it) runs on
// the creating thread's processor before the creating thread is through,
// in others on the other processor. Measured on two processors, that adds
// 600 to 700 us to a round, in up to two fifths of the rounds of the floor
// and of App::Create (the floor's fewer); held to one processor, nearly all
// rounds take it. The median then falls on either side of the two modes
// from run to run. The 10th percentile is a round that the start-up left
// alone: the cost of the calls themselves. The median, mean and maximum are
// printed beside it.
//
// For the reading of the figures it also measures an empty first request
// on a fresh scheduler (worker start-up and dispatch alone) and two parts
// of App::Create on the calling thread: a new app's heartbeat storage
// (folder lookup, empty file) and the first Schedule call, which starts the
// worker.
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/app_options.h"
#include "app/heartbeat_wait.h"
#include "base/logger.h"
#include "base/platform_util.h"
#include "base/semaphore.h"
#include "base/testing/files.h"
#include "bench/support/bench_support.h"
#include "heartbeat/heartbeat_storage.h"
#include "heartbeat/scheduler.h"

namespace {

using Clock = std::chrono::steady_clock;
using quillet::testing::PathFromUtf8;
using quillet::testing::RemovePath;

constexpr int kRuns = 40;
constexpr uint32_t kWaitMs = 30000;
constexpr double kLimit = 1.3;

double Microseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::micro>(duration).count();
}

using quillet::bench::Statistics;
using quillet::bench::Summarise;

void Print(const char* what, const Statistics& s) {
  std::printf(
      "%-44s p10 %7.1f us  median %7.1f us  mean %7.1f us  min %7.1f us  "
      "max %7.1f us\n",
      what, s.tenth, s.median, s.mean, s.min, s.max);
}

// The floor's process-wide state, made once as the app core makes its own:
// the app registry lock and the logging lock (recursive kernel mutexes), and
// the shell's known-folder function, loaded from the system folder.
struct FloorProcess {
  HANDLE registry_lock = CreateMutexA(nullptr, FALSE, nullptr);
  HANDLE logging_lock = CreateMutexA(nullptr, FALSE, nullptr);
  decltype(&SHGetKnownFolderPath) known_folder = nullptr;
};

// One kernel-mutex lock pair.
void LockPair(HANDLE mutex) {
  WaitForSingleObject(mutex, INFINITE);
  ReleaseMutex(mutex);
}

// What the floor's new "app" keeps, as an app keeps its scheduler: closed
// only after the measurement, since apps live until the process ends.
struct FloorApp {
  HANDLE queue_lock = nullptr;
  HANDLE wake = nullptr;
  HANDLE status_lock = nullptr;
  HANDLE worker = nullptr;
};

DWORD WINAPI FloorWorker(void* wake) {
  // As the scheduler's worker: asleep until a request is posted.
  WaitForSingleObject(static_cast<HANDLE>(wake), INFINITE);
  return 0;
}

// The system calls that creating an app with complete options must make, in
// the order App::Create makes them, and nothing else:
// - 5 lock pairs on the app registry lock: the look-up of the name, the
//   registration of the built-in libraries, the check before adding, the
//   addition, and the look-up of the app's logger;
// - 2 lock pairs on the logging lock: the two debug lines ("Creating
//   Firebase App", "Added app"), which take the lock before the level check;
// - the folder lookup: SHGetKnownFolderPath(FOLDERID_LocalAppData), and
//   CoTaskMemFree of its buffer;
// - the folder: CreateDirectoryW, which finds it there, and
//   GetFileAttributesW to see that it is a folder;
// - the empty heartbeat file: CreateFileW (a new file, for appending) and
//   CloseHandle;
// - the scheduler's two kernel objects: its queue lock (CreateMutexA) and its
//   wake semaphore (CreateSemaphoreA);
// - the first request: a lock pair on the queue lock, the worker thread
//   (CreateThread), the request's status lock (a one-count semaphore,
//   CreateSemaphoreA) and the post of the wake semaphore (ReleaseSemaphore).
// Returns false when a call failed.
bool FloorCreate(const FloorProcess& process, const std::wstring& file_name,
                 FloorApp* app) {
  LockPair(process.registry_lock);  // is the name taken?
  LockPair(process.logging_lock);   // "Creating Firebase App"
  LockPair(process.registry_lock);  // built-in libraries
  LockPair(process.registry_lock);  // taken meanwhile?
  WaitForSingleObject(process.registry_lock, INFINITE);  // add the app
  LockPair(process.logging_lock);                        // "Added app"
  ReleaseMutex(process.registry_lock);
  LockPair(process.registry_lock);  // the app's logger

  PWSTR local = nullptr;
  const HRESULT found =
      process.known_folder(FOLDERID_LocalAppData, 0, nullptr, &local);
  std::wstring folder = SUCCEEDED(found) && local != nullptr ? local : L"";
  CoTaskMemFree(local);
  if (folder.empty()) return false;
  folder += L"/firebase-heartbeat";
  if (!CreateDirectoryW(folder.c_str(), nullptr) &&
      (GetLastError() != ERROR_ALREADY_EXISTS ||
       (GetFileAttributesW(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY) == 0)) {
    return false;
  }
  const std::wstring path = folder + L"/" + file_name;
  HANDLE file =
      CreateFileW(path.c_str(), FILE_APPEND_DATA,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);

  app->queue_lock = CreateMutexA(nullptr, FALSE, nullptr);
  app->wake = CreateSemaphoreA(nullptr, 0, 0x7FFFFFFF, nullptr);
  WaitForSingleObject(app->queue_lock, INFINITE);
  app->worker = CreateThread(nullptr, 0, &FloorWorker, app->wake, 0, nullptr);
  app->status_lock = CreateSemaphoreA(nullptr, 1, 1, nullptr);
  ReleaseSemaphore(app->wake, 1, nullptr);
  ReleaseMutex(app->queue_lock);
  return app->queue_lock != nullptr && app->wake != nullptr &&
         app->worker != nullptr && app->status_lock != nullptr;
}

// Waits for the floor's worker and closes what FloorCreate made.
void FloorEnd(FloorApp* app) {
  if (app->worker != nullptr) {
    WaitForSingleObject(app->worker, kWaitMs);
    CloseHandle(app->worker);
  }
  for (HANDLE handle : {app->queue_lock, app->wake, app->status_lock}) {
    if (handle != nullptr) CloseHandle(handle);
  }
}

}  // namespace

int main() {
  firebase::AppOptions options;
  options.app_id = "1:1234567890:android:abcdef";
  options.api_key = "bench-api-key";
  options.project_id = "bench-project";

  const std::string folder = firebase::AppDataDir("firebase-heartbeat");
  const std::string prefix = "bench-" + std::to_string(GetCurrentProcessId());

  std::vector<double> create_us;
  std::vector<double> job_us;
  std::vector<double> empty_request_us;
  std::vector<double> storage_us;
  std::vector<double> first_schedule_us;
  std::vector<double> floor_us;
  firebase::Logger logger(&firebase::SystemLogger::Get(),
                          firebase::LogLevel::Verbose);

  FloorProcess floor_process;
  const HMODULE shell32 =
      LoadLibraryExW(L"shell32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (shell32 != nullptr) {
    // Through a plain function pointer type, which any other converts to.
    floor_process.known_folder =
        reinterpret_cast<decltype(&SHGetKnownFolderPath)>(
            reinterpret_cast<void (*)()>(
                GetProcAddress(shell32, "SHGetKnownFolderPath")));
  }
  if (floor_process.registry_lock == nullptr ||
      floor_process.logging_lock == nullptr ||
      floor_process.known_folder == nullptr) {
    std::printf("cannot set up the floor\n");
    return 1;
  }
  // One floor run per app, before or after it in turn.
  auto measure_floor = [&](int i) {
    const std::wstring file_name = L"heartbeats-" +
                                   PathFromUtf8(prefix).wstring() + L"-floor-" +
                                   std::to_wstring(i);
    FloorApp floor_app;
    const quillet::bench::Stopwatch watch;
    const bool ok = FloorCreate(floor_process, file_name, &floor_app);
    const double elapsed_us = watch.ElapsedUs();
    FloorEnd(&floor_app);
    RemovePath(PathFromUtf8(folder) / file_name);
    if (ok) floor_us.push_back(elapsed_us);
    return ok;
  };

  for (int i = 0; i < kRuns; ++i) {
    if (i % 2 == 0 && !measure_floor(i)) {
      std::printf("the floor failed\n");
      return 1;
    }
    const std::string name = prefix + "-" + std::to_string(i);
    const Clock::time_point start = Clock::now();
    firebase::App* app = firebase::App::Create(options, name.c_str());
    const Clock::time_point created = Clock::now();
    if (app == nullptr) {
      std::printf("App::Create failed\n");
      return 1;
    }
    if (!firebase::internal::WaitForHeartbeatJobs(*app, kWaitMs)) {
      std::printf("heartbeat job did not finish\n");
      return 1;
    }
    // Includes the wake-up of this thread after the job.
    const Clock::time_point job_done = Clock::now();
    create_us.push_back(Microseconds(created - start));
    job_us.push_back(Microseconds(job_done - created));

    {
      firebase::scheduler::Scheduler fresh;
      firebase::Semaphore done(0);
      Clock::time_point ran;
      const Clock::time_point queued = Clock::now();
      fresh.Schedule([&] {
        ran = Clock::now();
        done.Post();
      });
      const Clock::time_point scheduled = Clock::now();
      if (!done.TimedWait(kWaitMs)) return 1;
      empty_request_us.push_back(Microseconds(ran - queued));
      first_schedule_us.push_back(Microseconds(scheduled - queued));
    }

    const std::string storage_key = "." + name + "-storage";
    const quillet::bench::Stopwatch storage_watch;
    { firebase::heartbeat::HeartbeatStorage storage(storage_key, logger); }
    storage_us.push_back(storage_watch.ElapsedUs());
    RemovePath(PathFromUtf8(folder + "/heartbeats-" + storage_key.substr(1)));
    RemovePath(PathFromUtf8(folder + "/heartbeats-" + name));
    if (i % 2 == 1 && !measure_floor(i)) {
      std::printf("the floor failed\n");
      return 1;
    }
  }

  const Statistics create = Summarise(create_us);
  const Statistics job = Summarise(job_us);
  const Statistics empty = Summarise(empty_request_us);
  std::printf("%d new apps, each with its first heartbeat of the day\n", kRuns);
  Print("App::Create on the calling thread", create);
  Print("heartbeat job done, after Create returned", job);
  Print("reference: empty first request, new thread", empty);
  Print("  part: new heartbeat storage (folder, file)", Summarise(storage_us));
  Print("  part: first Schedule (starts the worker)",
        Summarise(first_schedule_us));
  const Statistics floor = Summarise(floor_us);
  Print("floor: the system calls of a new app", floor);
  std::printf("job / create (medians): %.2f\n", job.median / create.median);
  std::printf("job less reference (medians): %.1f us\n",
              job.median - empty.median);
  // The floor is what no implementation of App::Create can go below: the
  // kernel objects, lock pairs, folder and file calls that creating an app
  // must make (FloorCreate), run beside it in the same rounds.
  using quillet::bench::Format;
  quillet::bench::Verdict(
      "heartbeat",
      Format("App::Create at most %.1fx the floor of its system calls (p10)",
             kLimit),
      create.tenth, Format("App::Create p10 %.0f us", create.tenth),
      floor.tenth, Format("system calls p10 %.0f us", floor.tenth), kLimit);
  return 0;
}
