// Measures, in one run, how long App::Create of a new app takes on the
// calling thread, and how long after it returns the heartbeat job that it
// started has finished on the app's scheduler thread (a first-day job: it
// reads an empty file and writes a new one). As a reference, the same run
// measures how long an empty first request takes on a fresh scheduler
// (worker start-up and dispatch alone), and two parts of App::Create on the
// calling thread: setting up a new app's heartbeat storage (folder lookup,
// empty file) and the first Schedule call, which starts the worker thread.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/app_internal.h"
#include "app/app_options.h"
#include "base/logger.h"
#include "base/platform_util.h"
#include "base/semaphore.h"
#include "base/testing/files.h"
#include "heartbeat/heartbeat_storage.h"
#include "heartbeat/scheduler.h"

namespace {

using Clock = std::chrono::steady_clock;
using quillet::testing::PathFromUtf8;
using quillet::testing::RemovePath;

constexpr int kRuns = 40;
constexpr uint32_t kWaitMs = 30000;

double Microseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::micro>(duration).count();
}

struct Summary {
  double median;
  double mean;
  double min;
  double max;
};

Summary Summarise(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  double sum = 0;
  for (double value : values) sum += value;
  return {values[values.size() / 2], sum / values.size(), values.front(),
          values.back()};
}

void Print(const char* what, const Summary& s) {
  std::printf(
      "%-44s median %9.1f us  mean %9.1f us  min %9.1f us  max %9.1f us\n",
      what, s.median, s.mean, s.min, s.max);
}

// Waits until every request queued on `scheduler` so far has run, and
// returns when that was.
bool WaitBehind(firebase::scheduler::Scheduler& scheduler,
                Clock::time_point* finished) {
  firebase::Semaphore done(0);
  scheduler.Schedule([&] {
    *finished = Clock::now();
    done.Post();
  });
  return done.TimedWait(kWaitMs);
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
  firebase::Logger logger(&firebase::SystemLogger::Get(),
                          firebase::LogLevel::Verbose);
  for (int i = 0; i < kRuns; ++i) {
    const std::string name = prefix + "-" + std::to_string(i);
    const Clock::time_point start = Clock::now();
    firebase::App* app = firebase::App::Create(options, name.c_str());
    const Clock::time_point created = Clock::now();
    if (app == nullptr) {
      std::printf("App::Create failed\n");
      return 1;
    }
    Clock::time_point job_done;
    if (!WaitBehind(app->internal()->heartbeat_controller->scheduler(),
                    &job_done)) {
      std::printf("heartbeat job did not finish\n");
      return 1;
    }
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
    const Clock::time_point storage_start = Clock::now();
    { firebase::heartbeat::HeartbeatStorage storage(storage_key, logger); }
    storage_us.push_back(Microseconds(Clock::now() - storage_start));
    RemovePath(PathFromUtf8(folder + "/heartbeats-" + storage_key.substr(1)));
    RemovePath(PathFromUtf8(folder + "/heartbeats-" + name));
  }

  const Summary create = Summarise(create_us);
  const Summary job = Summarise(job_us);
  const Summary empty = Summarise(empty_request_us);
  std::printf("%d new apps, each with its first heartbeat of the day\n", kRuns);
  Print("App::Create on the calling thread", create);
  Print("heartbeat job done, after Create returned", job);
  Print("reference: empty first request, new thread", empty);
  Print("  part: new heartbeat storage (folder, file)", Summarise(storage_us));
  Print("  part: first Schedule (starts the worker)",
        Summarise(first_schedule_us));
  std::printf("job / create (medians): %.2f\n", job.median / create.median);
  std::printf("job less reference (medians): %.1f us\n",
              job.median - empty.median);
  // Create's own work (options, registry, logger) should be small beside
  // the two parts that touch the system, and the file rewrite must not
  // happen on the calling thread at all.
  const double parts =
      Summarise(storage_us).median + Summarise(first_schedule_us).median;
  const double limit = 1.5;
  std::printf(
      "verdict: App::Create at most %.1fx its storage set-up plus first "
      "Schedule (%.2fx): %s\n",
      limit, create.median / parts,
      create.median <= limit * parts ? "met" : "NOT met");
  return 0;
}
