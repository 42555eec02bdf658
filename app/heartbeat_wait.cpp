#include "app/heartbeat_wait.h"

#include <memory>

#include "app/app_internal.h"
#include "base/semaphore.h"

namespace firebase {
namespace internal {

bool WaitForHeartbeatJobs(const App& app, uint32_t timeout_ms) {
  // Requests of one due tick run in the order they were queued, and later
  // requests are due no earlier: this one runs after every job before it.
  // Shared with the request, so that a wait that times out leaves it
  // nothing dangling to post.
  auto done = std::make_shared<Semaphore>(0);
  app.internal()->heartbeat_controller->scheduler().Schedule(
      [done] { done->Post(); });
  return done->TimedWait(timeout_ms);
}

}  // namespace internal
}  // namespace firebase
