#include "heartbeat/scheduler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "base/semaphore.h"
#include "base/testing/log_capture.h"
#include "base/tick_count.h"

namespace firebase {
namespace scheduler {
namespace {

using ::testing::ElementsAre;

// Generous bound for anything the worker should do at once.
constexpr uint32_t kWaitMs = 10000;

// Names of the callbacks that ran, in order.
class RunLog {
 public:
  std::function<void()> Entry(const std::string& name) {
    return [this, name] {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        names_.push_back(name);
      }
      done_.Post();
    };
  }
  // Waits for `count` more callbacks to have run.
  bool WaitFor(int count) {
    for (int i = 0; i < count; ++i) {
      if (!done_.TimedWait(kWaitMs)) return false;
    }
    return true;
  }
  std::vector<std::string> names() {
    std::lock_guard<std::mutex> lock(mutex_);
    return names_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> names_;
  Semaphore done_{0};
};

TEST(Scheduler, StartsItsWorkerWithTheFirstRequestAndRunsThere) {
  Scheduler scheduler;
  EXPECT_FALSE(scheduler.HasWorkerThread());

  Semaphore ran(0);
  std::thread::id ran_on;
  scheduler.Schedule([&] {
    ran_on = std::this_thread::get_id();
    ran.Post();
  });
  EXPECT_TRUE(scheduler.HasWorkerThread());
  ASSERT_TRUE(ran.TimedWait(kWaitMs));
  EXPECT_NE(ran_on, std::this_thread::get_id());
}

TEST(Scheduler, RunsRequestsOfOneDueTimeInSchedulingOrderOneAtATime) {
  Scheduler scheduler;
  RunLog log;
  std::atomic<int> running{0};
  std::atomic<bool> overlapped{false};
  for (const char* name : {"first", "second", "third"}) {
    auto entry = log.Entry(name);
    scheduler.Schedule([&, entry] {
      if (running.fetch_add(1) != 0) overlapped = true;
      std::this_thread::yield();
      running.fetch_sub(1);
      entry();
    });
  }
  ASSERT_TRUE(log.WaitFor(3));
  EXPECT_THAT(log.names(), ElementsAre("first", "second", "third"));
  EXPECT_FALSE(overlapped);
}

TEST(Scheduler, RunsADelayedRequestAfterALaterUndelayedOne) {
  Scheduler scheduler;
  RunLog log;
  const uint64_t scheduled_ms = quillet::TickCountMs();
  std::atomic<uint64_t> delayed_ran_ms{0};
  auto delayed = log.Entry("delayed");
  scheduler.Schedule(
      [&, delayed] {
        delayed_ran_ms = quillet::TickCountMs();
        delayed();
      },
      100);
  scheduler.Schedule(log.Entry("undelayed"), 0);
  ASSERT_TRUE(log.WaitFor(2));
  EXPECT_THAT(log.names(), ElementsAre("undelayed", "delayed"));
  EXPECT_GE(delayed_ran_ms - scheduled_ms, 100u);
}

// A clock that stands still until the test moves it.
std::atomic<uint64_t> g_fake_ms{0};
uint64_t FakeTicks() { return g_fake_ms.load(); }

TEST(Scheduler, OrdersTheQueueByDueTickThenById) {
  g_fake_ms = 1000;
  Scheduler scheduler(&FakeTicks);
  RunLog log;
  Semaphore blocker_started(0);
  Semaphore release_blocker(0);
  scheduler.Schedule([&] {
    blocker_started.Post();
    release_blocker.TimedWait(kWaitMs);
  });
  ASSERT_TRUE(blocker_started.TimedWait(kWaitMs));

  // Queued while the worker is busy, all against the same clock reading.
  scheduler.Schedule(log.Entry("b due 1005"), 5);
  scheduler.Schedule(log.Entry("c due 1005"), 5);
  scheduler.Schedule(log.Entry("d due 1000"), 0);
  scheduler.Schedule(log.Entry("e due 1003"), 3);
  scheduler.Schedule(log.Entry("f due 3000"), 2000);
  g_fake_ms = 2000;
  release_blocker.Post();

  ASSERT_TRUE(log.WaitFor(4));
  EXPECT_THAT(log.names(), ElementsAre("d due 1000", "e due 1003", "b due 1005",
                                       "c due 1005"));
  g_fake_ms = 3000;
  ASSERT_TRUE(log.WaitFor(1));
  EXPECT_EQ(log.names().back(), "f due 3000");
}

// Posts a semaphore when destroyed, so a test can see a capture released.
struct ReleaseSignal {
  explicit ReleaseSignal(Semaphore* released) : released(released) {}
  ~ReleaseSignal() { released->Post(); }
  Semaphore* released;
};

TEST(Scheduler, ReleasesTheCallbackAfterItsOneRun) {
  Scheduler scheduler;
  Semaphore released(0);
  std::atomic<int> calls{0};
  {
    auto signal = std::make_shared<ReleaseSignal>(&released);
    scheduler.Schedule([signal, &calls] { ++calls; });
  }
  ASSERT_TRUE(released.TimedWait(kWaitMs));
  EXPECT_EQ(calls, 1);
}

TEST(Scheduler, DestructionDropsRequestsNotYetDue) {
  std::atomic<int> calls{0};
  Semaphore released(0);
  {
    Scheduler scheduler;
    auto signal = std::make_shared<ReleaseSignal>(&released);
    scheduler.Schedule([signal, &calls] { ++calls; }, 3600 * 1000);
  }
  EXPECT_TRUE(released.TryWait());
  EXPECT_EQ(calls, 0);
}

// The system clock, counting its readers: the worker reads it once per look
// at the queue. Its kSpinReads-th reading since Watch posts `spinning`.
class WatchedClock {
 public:
  static constexpr uint64_t kSpinReads = 1000;
  static uint64_t Ticks() {
    if (reads_.fetch_add(1) + 1 == kSpinReads) spinning_.load()->Post();
    return quillet::TickCountMs();
  }
  static void Watch(Semaphore* spinning) {
    spinning_ = spinning;
    reads_ = 0;
  }

 private:
  static inline std::atomic<uint64_t> reads_{0};
  static inline std::atomic<Semaphore*> spinning_{nullptr};
};

TEST(Scheduler, RunsRequestsWithoutSpinningWhenItsSemaphoreFailed) {
  Semaphore spinning(0);
  RunLog log;
  WatchedClock::Watch(&spinning);
  Semaphore::FailCreationForTesting(true);
  Scheduler scheduler(&WatchedClock::Ticks);
  Semaphore::FailCreationForTesting(false);

  scheduler.Schedule(log.Entry("later"), 100);
  scheduler.Schedule(log.Entry("now"));
  ASSERT_TRUE(log.WaitFor(2));
  EXPECT_THAT(log.names(), ElementsAre("now", "later"));

  // Nothing due for an hour: a worker that cannot sleep on its semaphore
  // must not read the clock in a busy loop meanwhile (it reads it some 25
  // times in all when it polls).
  scheduler.Schedule(log.Entry("in an hour"), 3600 * 1000);
  EXPECT_FALSE(spinning.TimedWait(1000));
}

// A thread starter that the system refuses while `refusals` lasts.
class RefusingThreadStarter {
 public:
  static std::thread Start(std::function<void()> body) {
    if (refusals_ > 0) {
      --refusals_;
      throw std::system_error(
          std::make_error_code(std::errc::resource_unavailable_try_again));
    }
    return std::thread(std::move(body));
  }
  static void Refuse(int times) { refusals_ = times; }

 private:
  static inline std::atomic<int> refusals_{0};
};

// With threads run out, a request cannot start the worker: the scheduler
// says so once, keeps the request, and the next request starts the worker,
// which then runs both.
TEST(Scheduler, SaysOnceWhenItsThreadCannotStartAndTriesAgainNextTime) {
  RunLog log;
  RefusingThreadStarter::Refuse(2);
  Scheduler scheduler(&quillet::TickCountMs, &RefusingThreadStarter::Start);
  std::vector<std::string> lines;
  {
    quillet::testing::LogCapture capture;
    scheduler.Schedule(log.Entry("first"));
    scheduler.Schedule(log.Entry("second"));
    EXPECT_FALSE(scheduler.HasWorkerThread());
    lines = capture.Lines();
  }
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_THAT(lines[0], ::testing::StartsWith(
                            "ERROR: Unable to start the scheduler's worker "
                            "thread: "));
  EXPECT_THAT(log.names(), ::testing::IsEmpty());

  scheduler.Schedule(log.Entry("third"));
  EXPECT_TRUE(scheduler.HasWorkerThread());
  ASSERT_TRUE(log.WaitFor(3));
  EXPECT_THAT(log.names(), ElementsAre("first", "second", "third"));
}

// Several threads schedule at once, the first requests of all of them
// racing to start the worker, while callbacks schedule follow-ups from the
// worker itself. Worth most under ThreadSanitizer, which watches the queue,
// the worker handle and the request counter.
TEST(Scheduler, RequestsFromManyThreadsRunOnceEachInTheOrderOfEachThread) {
  constexpr int kThreads = 4;
  constexpr int kRequestsPerThread = 100;
  // Every tenth request of a thread schedules one follow-up from the worker.
  constexpr int kFollowUps = kThreads * (kRequestsPerThread / 10);
  Scheduler scheduler;
  std::mutex mutex;
  std::vector<std::vector<int>> ran(kThreads);  // guarded by mutex
  std::set<std::thread::id> worker_ids;         // guarded by mutex
  int follow_ups_ran = 0;                       // guarded by mutex
  Semaphore go(0);
  Semaphore done(0);

  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // A thread that misses the start shows as callbacks missing below.
      if (!go.TimedWait(kWaitMs)) return;
      for (int i = 0; i < kRequestsPerThread; ++i) {
        scheduler.Schedule([&, t, i] {
          {
            std::lock_guard<std::mutex> lock(mutex);
            ran[t].push_back(i);
            worker_ids.insert(std::this_thread::get_id());
          }
          if (i % 10 == 0) {
            scheduler.Schedule([&] {
              {
                std::lock_guard<std::mutex> lock(mutex);
                ++follow_ups_ran;
              }
              done.Post();
            });
          }
          done.Post();
        });
      }
    });
  }
  for (int t = 0; t < kThreads; ++t) go.Post();
  for (std::thread& thread : threads) thread.join();
  for (int n = 0; n < kThreads * kRequestsPerThread + kFollowUps; ++n) {
    ASSERT_TRUE(done.TimedWait(kWaitMs)) << "after " << n << " callbacks";
  }

  std::lock_guard<std::mutex> lock(mutex);
  std::vector<int> in_order(kRequestsPerThread);
  for (int i = 0; i < kRequestsPerThread; ++i) in_order[i] = i;
  for (int t = 0; t < kThreads; ++t) {
    SCOPED_TRACE(t);
    // Due ticks of one thread's requests never decrease, and ids break ties.
    EXPECT_EQ(ran[t], in_order);
  }
  EXPECT_EQ(follow_ups_ran, kFollowUps);
  EXPECT_EQ(worker_ids.size(), 1u);
  EXPECT_FALSE(done.TryWait());  // nothing ran twice
}

}  // namespace
}  // namespace scheduler
}  // namespace firebase
