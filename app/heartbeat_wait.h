// Waiting for an app's heartbeat jobs, for tests and benchmarks that must
// know when the file work App::Create started is done. Any thread but the
// app's scheduler thread.
#ifndef QUILLET_APP_HEARTBEAT_WAIT_H_
#define QUILLET_APP_HEARTBEAT_WAIT_H_

#include <cstdint>

#include "app/app.h"

namespace firebase {
namespace internal {

// Waits until every heartbeat job queued for `app` so far has run (a job
// queued after them on the app's scheduler has run), at most `timeout_ms`.
// True when they did in time.
bool WaitForHeartbeatJobs(const App& app, uint32_t timeout_ms);

}  // namespace internal
}  // namespace firebase

#endif  // QUILLET_APP_HEARTBEAT_WAIT_H_
