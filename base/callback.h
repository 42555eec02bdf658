// Work items of the app core: an owned object with one operation that runs
// it. The scheduler holds callbacks through shared pointers and runs them on
// its worker thread, so a callback may run on another thread than the one
// that created it, and lives until the last reference to it goes.
#ifndef QUILLET_BASE_CALLBACK_H_
#define QUILLET_BASE_CALLBACK_H_

#include <functional>
#include <utility>

namespace firebase {
namespace callback {

class Callback {
 public:
  virtual ~Callback() = default;
  // Runs the work on the calling thread.
  virtual void Invoke() = 0;
};

// A callback that runs a copy of a function object; destroying the callback
// destroys the function object and whatever it captured.
class CallbackStdFunction : public Callback {
 public:
  explicit CallbackStdFunction(std::function<void()> function)
      : function_(std::move(function)) {}

  void Invoke() override { function_(); }

 private:
  std::function<void()> function_;
};

}  // namespace callback
}  // namespace firebase

#endif  // QUILLET_BASE_CALLBACK_H_
