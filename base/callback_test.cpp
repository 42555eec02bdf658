#include "base/callback.h"

#include <gtest/gtest.h>

#include <memory>

namespace firebase {
namespace callback {
namespace {

// Counts its own copies, so the test sees when the captured state is gone.
struct Tracked {
  explicit Tracked(int* live) : live(live) { ++*live; }
  Tracked(const Tracked& other) : live(other.live) { ++*live; }
  ~Tracked() { --*live; }
  int* live;
};

TEST(CallbackStdFunction,
     RunsOnceAndDestroysWhatItCapturedWithTheLastReference) {
  int live = 0;
  int calls = 0;
  std::shared_ptr<Callback> callback;
  {
    Tracked state(&live);
    callback =
        std::make_shared<CallbackStdFunction>([state, &calls] { ++calls; });
  }
  EXPECT_GT(live, 0);  // the function object holds its copy
  std::shared_ptr<Callback> second_share = callback;

  callback->Invoke();
  EXPECT_EQ(calls, 1);

  callback.reset();
  EXPECT_GT(live, 0);  // one share left
  second_share.reset();
  EXPECT_EQ(live, 0);
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace callback
}  // namespace firebase
