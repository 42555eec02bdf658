#include "base/mutex.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "base/log.h"
#include "base/semaphore.h"
#include "base/testing/child_scenario.h"

namespace firebase {
namespace {

// Generous bound for waits that must succeed; a slow machine never hits it.
constexpr uint32_t kLongWaitMs = 10000;

TEST(Mutex, RecursiveIsHeldUntilTheLastRelease) {
  Mutex mutex(Mutex::Recursive);
  mutex.Acquire();
  mutex.Acquire();  // re-entered on the owning thread

  Semaphore acquired(0);
  std::thread other([&] {
    mutex.Acquire();
    acquired.Post();
    mutex.Release();
  });
  mutex.Release();
  EXPECT_FALSE(acquired.TimedWait(100));  // still held once
  mutex.Release();
  EXPECT_TRUE(acquired.TimedWait(kLongWaitMs));
  other.join();
}

TEST(Mutex, NonRecursiveCanBeReleasedByAnotherThread) {
  Mutex mutex(Mutex::NonRecursive);
  mutex.Acquire();

  Semaphore acquired(0);
  std::thread waiter([&] {
    mutex.Acquire();
    acquired.Post();
  });
  EXPECT_FALSE(acquired.TimedWait(100));
  std::thread releaser([&] { mutex.Release(); });
  releaser.join();
  EXPECT_TRUE(acquired.TimedWait(kLongWaitMs));
  waiter.join();
  mutex.Release();  // the waiter's acquisition, released from here
}

TEST(Mutex, NonRecursiveIgnoresAReleaseBeyondItsOneCount) {
  Mutex mutex(Mutex::NonRecursive);
  mutex.Acquire();
  mutex.Release();
  mutex.Release();  // one too many: changes nothing
  mutex.Acquire();

  // Held once more, so another thread must wait.
  Semaphore acquired(0);
  std::thread other([&] {
    mutex.Acquire();
    acquired.Post();
  });
  EXPECT_FALSE(acquired.TimedWait(100));
  mutex.Release();
  EXPECT_TRUE(acquired.TimedWait(kLongWaitMs));
  other.join();
  mutex.Release();
}

TEST(MutexLock, ReleasesAtTheEndOfItsScope) {
  Mutex mutex(Mutex::NonRecursive);
  { MutexLock lock(mutex); }
  { MutexLock lock(mutex); }  // would block forever had the first not released
  SUCCEED();
}

const bool kAbandoned =
    quillet::testing::RegisterChildScenario("abandoned_mutex", [] {
      static Mutex mutex(Mutex::Recursive);
      std::thread owner([] { mutex.Acquire(); });  // ends while holding it
      owner.join();
      mutex.Acquire();
      std::puts("acquired");
    });

TEST(Mutex, WaitOnAnAbandonedMutexIsAnAssertion) {
  quillet::testing::ChildOutput out =
      quillet::testing::RunChildScenario("abandoned_mutex");
  ASSERT_TRUE(out.started);
  EXPECT_NE(out.exit_code, 0u);
  EXPECT_EQ(out.standard_output,
            std::string("ASSERT: ret == ((((DWORD )0x00000000L) ) + 0 )") +
                quillet::testing::kLineEnd);
}

// The exit code of a process that std::abort ended.
#if defined(_WIN32)
constexpr unsigned long kAbortExitCode = 3;
#else
constexpr unsigned long kAbortExitCode = 128 + 6;  // SIGABRT
#endif

// The logging lock itself fails (its kernel object could not be made): the
// report of the failure would take the same lock and fail again, over and
// over until the stack overflowed. The second failure ends the process at
// once instead.
const bool kBrokenLogLock =
    quillet::testing::RegisterChildScenario("broken_logging_lock", [] {
      Mutex::FailCreationForTesting(true);
      Mutex* broken = new Mutex(Mutex::Recursive);
      Mutex::FailCreationForTesting(false);
      internal::ReplaceLogMutexForTesting(broken);
      LogError("not written");
      std::puts("returned");
    });

TEST(Mutex, ALockThatFailsWhileItsFailureIsReportedEndsTheProcessAtOnce) {
  quillet::testing::ChildOutput out =
      quillet::testing::RunChildScenario("broken_logging_lock");
  ASSERT_TRUE(out.started);
  EXPECT_EQ(out.exit_code, kAbortExitCode);
  EXPECT_EQ(out.standard_output, "");
}

TEST(Semaphore, TryWaitTakesOnlyPostedCounts) {
  Semaphore semaphore(0);
  EXPECT_FALSE(semaphore.TryWait());
  semaphore.Post();
  semaphore.Post();
  EXPECT_TRUE(semaphore.TryWait());
  EXPECT_TRUE(semaphore.TryWait());
  EXPECT_FALSE(semaphore.TryWait());
  EXPECT_FALSE(semaphore.TimedWait(0));
  semaphore.Post();
  EXPECT_TRUE(semaphore.TimedWait(0));
}

TEST(Semaphore, TimedWaitTimesOutWhenNobodyPosts) {
  Semaphore semaphore(0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(semaphore.TimedWait(50));
  // Only a lower bound: the wait must not return before its time-out.
  EXPECT_GE(std::chrono::steady_clock::now() - start,
            std::chrono::milliseconds(40));
}

TEST(Semaphore, WaitReturnsWhenAnotherThreadPosts) {
  Semaphore semaphore(0);
  std::thread poster([&] { semaphore.Post(); });
  semaphore.Wait();
  poster.join();
  EXPECT_FALSE(semaphore.TryWait());
}

}  // namespace
}  // namespace firebase
