// Records, at most once per UTC calendar day for each app, that the app was
// used, under the user agent in force at the time.
//
// Every app gets its own controller when it is created, and the app's
// internal record is its long-lived owner (through a shared pointer). The
// controller owns the app's heartbeat storage and a scheduler of its own:
// LogHeartbeat only queues the logging job, which runs later on the
// scheduler's worker thread, so app creation never waits for file access.
// All storage calls run in jobs on that one thread and need no lock.
//
// The job: take the user agent (from the source the app core hands in, which
// reads it under the app registry lock) and today's date; read the file (stop
// if that fails); stop if a heartbeat is on record for today or a later date;
// otherwise record today as the last logged date, append it to the user agent's
// dates (keeping the 30 most recent), and rewrite the file. The controller logs
// nothing itself; the storage logs its failures on the app's logger.
#ifndef QUILLET_HEARTBEAT_HEARTBEAT_CONTROLLER_H_
#define QUILLET_HEARTBEAT_HEARTBEAT_CONTROLLER_H_

#include <cstddef>
#include <functional>
#include <string>

#include "base/logger.h"
#include "heartbeat/date_provider.h"
#include "heartbeat/heartbeat_storage.h"
#include "heartbeat/scheduler.h"

namespace firebase {
namespace heartbeat {

// Gives the user agent in force; called on the scheduler's worker thread
// each time the job runs.
using UserAgentSource = std::function<std::string()>;

class HeartbeatController {
 public:
  // Dates kept per user agent.
  static constexpr size_t kMaxDatesPerAgent = 30;

  // `app_key` (UTF-8) names the heartbeat file; `logger` and
  // `date_provider` are not owned and must outlive the controller;
  // `user_agent` must be callable from any thread. Runs on the creating
  // thread: creates the heartbeat folder and an empty file when they are
  // missing. No thread is started yet.
  HeartbeatController(const std::string& app_key, const Logger& logger,
                      const DateProvider& date_provider,
                      UserAgentSource user_agent);
  // The same with the heartbeat file in `folder_utf8`, through the storage's
  // folder seam: for tests.
  HeartbeatController(const std::string& app_key,
                      const std::string& folder_utf8, const Logger& logger,
                      const DateProvider& date_provider,
                      UserAgentSource user_agent);

  // Stops the scheduler first (waiting for a running job; jobs not yet
  // started are dropped), then releases the user agent source and the
  // storage, which a running job uses.
  ~HeartbeatController();

  HeartbeatController(const HeartbeatController&) = delete;
  HeartbeatController& operator=(const HeartbeatController&) = delete;

  // Queues the logging job with no delay and returns at once. Any thread.
  void LogHeartbeat();

  // For tests and benchmarks: the scheduler that runs the jobs, so that
  // work queued behind a job can tell when it has run.
  scheduler::Scheduler& scheduler() { return scheduler_; }

 private:
  // The logging job; runs on the scheduler's worker thread.
  void LogHeartbeatJob();

  // Declared before the scheduler, so the worker thread ends before the
  // storage that its jobs use goes away.
  HeartbeatStorage storage_;
  scheduler::Scheduler scheduler_;
  const DateProvider& date_provider_;
  const UserAgentSource user_agent_;
};

}  // namespace heartbeat
}  // namespace firebase

#endif  // QUILLET_HEARTBEAT_HEARTBEAT_CONTROLLER_H_
