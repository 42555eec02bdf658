#include "heartbeat/heartbeat_controller.h"

#include <utility>
#include <vector>

namespace firebase {
namespace heartbeat {

HeartbeatController::HeartbeatController(const std::string& app_key,
                                         const Logger& logger,
                                         const DateProvider& date_provider,
                                         UserAgentSource user_agent)
    : storage_(app_key, logger),
      date_provider_(date_provider),
      user_agent_(std::move(user_agent)) {}

HeartbeatController::HeartbeatController(const std::string& app_key,
                                         const std::string& folder_utf8,
                                         const Logger& logger,
                                         const DateProvider& date_provider,
                                         UserAgentSource user_agent)
    : storage_(app_key, folder_utf8, logger),
      date_provider_(date_provider),
      user_agent_(std::move(user_agent)) {}

HeartbeatController::~HeartbeatController() {
  // The members go in reverse order of declaration, the user agent source
  // before the scheduler: a running job must have ended first.
  scheduler_.Stop();
}

void HeartbeatController::LogHeartbeat() {
  scheduler_.Schedule([this] { LogHeartbeatJob(); }, 0);
}

void HeartbeatController::LogHeartbeatJob() {
  // Copied when the job runs, not when it was queued.
  const std::string user_agent = user_agent_();
  const std::string today = date_provider_.GetDate();
  // Without a date there is nothing sound to record.
  if (today.empty()) return;

  StoredHeartbeats heartbeats;
  if (!storage_.Read(&heartbeats)) return;  // The storage logged why.
  // Dates compare in calendar order as byte strings.
  if (!heartbeats.last_logged_date.empty() &&
      heartbeats.last_logged_date >= today) {
    return;
  }

  heartbeats.last_logged_date = today;
  std::vector<std::string>& dates = heartbeats.dates_by_agent[user_agent];
  dates.push_back(today);
  // One removal: a list that grew a day at a time holds at most 30 dates.
  if (dates.size() > kMaxDatesPerAgent) dates.erase(dates.begin());

  // A failure is logged by the storage; the next run of the app tries again.
  storage_.Write(heartbeats);
}

}  // namespace heartbeat
}  // namespace firebase
