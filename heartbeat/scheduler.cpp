#include "heartbeat/scheduler.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <string>
#include <system_error>
#include <utility>

#include "base/log.h"
#include "base/tick_count.h"

namespace firebase {
namespace scheduler {
namespace {

// The longest single wait. 0xFFFFFFFF would mean "no time-out" to the
// kernel; a request due later than this is looked at again after the wait.
constexpr uint64_t kMaxWaitMs = 0xFFFFFFFEu;

// How long the worker sleeps between looks at the queue when its semaphore
// could not be created, so that nothing can wake it.
constexpr uint64_t kPollWithoutSemaphoreMs = 50;

std::thread StartStdThread(std::function<void()> body) {
  return std::thread(std::move(body));
}

}  // namespace

Scheduler::Scheduler() : Scheduler(&quillet::TickCountMs) {}

Scheduler::Scheduler(TickSource tick_source, ThreadStarter start_thread)
    : tick_source_(tick_source),
      start_thread_(start_thread != nullptr ? start_thread : &StartStdThread),
      mutex_(Mutex::Recursive),
      wake_semaphore_(0) {}

Scheduler::~Scheduler() { Stop(); }

void Scheduler::Stop() {
  // Taken out under the lock; Schedule starts no new worker once stopping.
  std::thread worker;
  {
    MutexLock lock(mutex_);
    stopping_ = true;
    worker = std::move(worker_);
  }
  wake_semaphore_.Post();
  if (worker.joinable()) worker.join();
}

void Scheduler::Schedule(std::shared_ptr<callback::Callback> callback,
                         uint64_t delay_ms) {
  // Logged once the queue lock is released: the queue lock is taken alone.
  std::string start_failure;
  {
    MutexLock lock(mutex_);
    if (!worker_.joinable() && !stopping_) {
      try {
        worker_ = start_thread_([this] { WorkerLoop(); });
      } catch (const std::system_error& error) {
        // No thread now; the request waits in the queue for the next try.
        if (!start_failure_logged_) {
          start_failure_logged_ = true;
          start_failure = error.what();
          if (start_failure.empty()) start_failure = "no reason given";
        }
      }
    }
    Queue(std::move(callback), delay_ms);
  }
  if (!start_failure.empty()) {
    LogError("Unable to start the scheduler's worker thread: %s",
             start_failure.c_str());
  }
}

void Scheduler::Queue(std::shared_ptr<callback::Callback> callback,
                      uint64_t delay_ms) {
  auto request = std::make_unique<ScheduledRequest>();
  request->id = ++next_request_id_;
  request->callback = std::move(callback);
  request->delay_ms = delay_ms;
  const uint64_t now = tick_source_();
  // Saturates instead of wrapping, so a huge delay never becomes due early.
  request->due_ms = delay_ms > std::numeric_limits<uint64_t>::max() - now
                        ? std::numeric_limits<uint64_t>::max()
                        : now + delay_ms;
  request->status = std::make_shared<RequestStatusBlock>();
  queue_.push_back(std::move(request));
  std::push_heap(queue_.begin(), queue_.end(), RunsLater());
  wake_semaphore_.Post();
}

void Scheduler::Schedule(std::function<void()> function, uint64_t delay_ms) {
  Schedule(std::make_shared<callback::CallbackStdFunction>(std::move(function)),
           delay_ms);
}

bool Scheduler::HasWorkerThread() {
  MutexLock lock(mutex_);
  return worker_.joinable();
}

void Scheduler::WorkerLoop() {
  for (;;) {
    const uint64_t start_ms = tick_source_();
    std::unique_ptr<ScheduledRequest> request;
    bool wait_without_limit = false;
    uint64_t wait_ms = 0;
    {
      MutexLock lock(mutex_);
      if (stopping_) return;
      if (queue_.empty()) {
        wait_without_limit = true;
      } else if (queue_.front()->due_ms > start_ms) {
        wait_ms = std::min(queue_.front()->due_ms - start_ms, kMaxWaitMs);
      } else {
        std::pop_heap(queue_.begin(), queue_.end(), RunsLater());
        request = std::move(queue_.back());
        queue_.pop_back();
      }
    }

    if (request) {
      {
        MutexLock status_lock(request->status->mutex);
        request->callback->Invoke();
      }
      // Releases the callback, what it captured, and the status record.
      request.reset();
      continue;
    }

    if (!wake_semaphore_.valid()) {
      // Every wait would return at once and the worker would spin; it polls
      // instead, so requests still run, a little late.
      std::this_thread::sleep_for(std::chrono::milliseconds(
          wait_without_limit ? kPollWithoutSemaphoreMs
                             : std::min(wait_ms, kPollWithoutSemaphoreMs)));
      continue;
    }
    if (wait_without_limit) {
      wake_semaphore_.Wait();
    } else {
      wake_semaphore_.TimedWait(static_cast<uint32_t>(wait_ms));
    }
    // Many posts, one wake-up: the queue is looked at afresh anyway.
    while (wake_semaphore_.TryWait()) {
    }
  }
}

}  // namespace scheduler
}  // namespace firebase
