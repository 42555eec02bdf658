// Runs the application's entry function on a thread of its own.
//
// The runner owns the loaded application module. Stop tells the application
// to stop (through the channel) and waits a bounded time for its thread; if
// the thread ends, the module is freed. If it does not, the thread is left
// running with the module still loaded and its state kept alive, so that
// nothing it touches goes away under it; a line on standard error says so.
//
// Start and Stop are called on the main thread.
#ifndef QUILLET_EMBEDDING_DLL_APP_RUNNER_H_
#define QUILLET_EMBEDDING_DLL_APP_RUNNER_H_

#include <windows.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/win/unique_resource.h"
#include "embedding/app_interface.h"
#include "embedding/dll/app_channel.h"

namespace quillet {
namespace embedder {

class AppRunner {
 public:
  // Takes ownership of `module`, whose entry function is `entry`.
  AppRunner(quillet::win::UniqueModule module, QuilletAppMainFunction entry,
            std::shared_ptr<AppChannel> channel, std::string assets_path_utf8);
  ~AppRunner();  // Stop

  AppRunner(const AppRunner&) = delete;
  AppRunner& operator=(const AppRunner&) = delete;

  // Starts the thread, once; false if it was started before or could not be.
  bool Start(std::vector<std::string> arguments, std::string entry_point);
  bool started() const { return started_; }

  // Stops the channel and waits up to `timeout_ms` for the thread to end.
  // True when the application has ended (or never ran).
  bool Stop(DWORD timeout_ms = kStopTimeoutMs);

  static constexpr DWORD kStopTimeoutMs = 10000;

 private:
  struct ThreadState;  // shared with the thread

  // Empty once freed or abandoned to a thread that did not stop.
  quillet::win::UniqueModule module_;
  QuilletAppMainFunction entry_;
  std::shared_ptr<AppChannel> channel_;
  std::string assets_path_utf8_;
  std::shared_ptr<ThreadState> state_;
  std::thread thread_;
  bool started_ = false;
};

}  // namespace embedder
}  // namespace quillet

#endif  // QUILLET_EMBEDDING_DLL_APP_RUNNER_H_
