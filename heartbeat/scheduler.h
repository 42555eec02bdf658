// Runs callbacks on one worker thread of its own, each after a delay in
// milliseconds, one at a time in order of due time (then of scheduling).
//
// Each heartbeat controller owns one scheduler and hands it its logging job,
// so that file work never blocks the thread that created the app. The worker
// thread is started by the first request; until then the scheduler has no
// thread. The worker does not poll: it sleeps on a semaphore until the
// earliest due time or until a new request is posted, and drains every
// pending post after waking, so a burst of requests costs one wake-up. Only
// when the system could not create the semaphore does it look at the queue
// every 50 ms instead.
//
// Locks: the queue lock (recursive) guards the queue, the worker and the
// request counter; it is never held while a callback runs. Each request has
// a status lock (non-recursive) that the worker holds while its callback
// runs; a callback may take the app registry lock after it (lock order:
// status lock, app registry lock, logging lock).
//
// Schedule may be called from any thread. Callbacks run on the worker
// thread and are not guarded: an exception thrown by one ends the process.
#ifndef QUILLET_HEARTBEAT_SCHEDULER_H_
#define QUILLET_HEARTBEAT_SCHEDULER_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/callback.h"
#include "base/mutex.h"
#include "base/semaphore.h"

namespace firebase {
namespace scheduler {

// The per-request status record; the worker holds `mutex` while the
// request's callback runs.
struct RequestStatusBlock {
  RequestStatusBlock() : mutex(Mutex::NonRecursive) {}
  Mutex mutex;
};

class Scheduler {
 public:
  // Milliseconds since some fixed start; the scheduler's only clock.
  using TickSource = uint64_t (*)();
  // Starts `body` on a new thread, or throws std::system_error when the
  // system refuses one, as the std::thread constructor does.
  using ThreadStarter = std::thread (*)(std::function<void()> body);

  // No worker thread yet; the clock is the system tick count.
  Scheduler();
  // For tests: the same with another clock, and another way to start the
  // worker thread (null: std::thread's).
  explicit Scheduler(TickSource tick_source,
                     ThreadStarter start_thread = nullptr);

  // Stops the worker as Stop does.
  ~Scheduler();

  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Queues `callback` to run `delay_ms` milliseconds from now on the worker
  // thread, starting the worker if there is none yet, and returns at once.
  // The scheduler keeps a share of the callback until it has run. Should the
  // system refuse to start the thread, the request stays queued, the first
  // such refusal of this scheduler is logged as an error ("Unable to start
  // the scheduler's worker thread: <reason>"), and the next Schedule tries
  // again. The message is logged after the queue lock is released.
  void Schedule(std::shared_ptr<callback::Callback> callback,
                uint64_t delay_ms = 0);
  // The same for a function object, wrapped in a CallbackStdFunction.
  void Schedule(std::function<void()> function, uint64_t delay_ms = 0);

  // Stops the worker thread, waiting for a running callback to return;
  // requests not yet run are dropped, and so are requests scheduled later.
  // Must not run on the worker thread (from inside one of this scheduler's
  // callbacks). Once stopped, stopping again does nothing.
  void Stop();

  // Whether the worker thread has been started (and not stopped). Takes
  // the queue lock.
  bool HasWorkerThread();

 private:
  struct ScheduledRequest {
    uint64_t id;
    std::shared_ptr<callback::Callback> callback;
    uint64_t delay_ms;
    uint64_t due_ms;  // tick count at which the request is due
    std::shared_ptr<RequestStatusBlock> status;
  };
  // Heap order: the top is the request with the smallest due tick, and of
  // those the smallest id.
  struct RunsLater {
    bool operator()(const std::unique_ptr<ScheduledRequest>& a,
                    const std::unique_ptr<ScheduledRequest>& b) const {
      if (a->due_ms != b->due_ms) return a->due_ms > b->due_ms;
      return a->id > b->id;
    }
  };

  // Adds a request for `callback` and posts the semaphore. Caller holds
  // mutex_.
  void Queue(std::shared_ptr<callback::Callback> callback, uint64_t delay_ms);
  void WorkerLoop();

  const TickSource tick_source_;
  const ThreadStarter start_thread_;
  std::thread worker_;                                    // guarded by mutex_
  bool start_failure_logged_ = false;                     // guarded by mutex_
  bool stopping_ = false;                                 // guarded by mutex_
  uint64_t next_request_id_ = 0;                          // guarded by mutex_
  std::vector<std::unique_ptr<ScheduledRequest>> queue_;  // guarded by mutex_
  Mutex mutex_;
  Semaphore wake_semaphore_;
};

}  // namespace scheduler
}  // namespace firebase

#endif  // QUILLET_HEARTBEAT_SCHEDULER_H_
