// An engine running a project: the application, its messenger and its
// plugin registrars.
//
// The object owns its C engine until a view controller takes it over; it
// then stays as the controller's handle on the engine (messenger, frame
// callback, registrars) and the controller shuts the engine down. Main
// thread only.
#ifndef QUILLET_EMBEDDING_WINDOWS_FLUTTER_ENGINE_H_
#define QUILLET_EMBEDDING_WINDOWS_FLUTTER_ENGINE_H_

#include <functional>
#include <memory>
#include <string>

#include "embedding/flutter_windows.h"
#include "embedding/windows/binary_messenger_impl.h"
#include "embedding/windows/engine_project.h"
#include "embedding/windows/plugin_registry.h"
#include "embedding/wrapper/binary_messenger.h"

namespace flutter {

class FlutterEngine : public PluginRegistry {
 public:
  // Creates the engine for `project` (see FlutterDesktopEngineCreate); on
  // failure the object has no engine (valid() is false).
  explicit FlutterEngine(const EngineProject& project);
  // Shuts the engine down if this object still owns it.
  ~FlutterEngine() override;

  FlutterEngine(const FlutterEngine&) = delete;
  FlutterEngine& operator=(const FlutterEngine&) = delete;

  bool valid() const { return engine_ != nullptr; }

  // Starts the application without a view; `entry_point` null or empty for
  // the project's own. False when it runs already or there is no engine.
  bool Run(const char* entry_point = nullptr);

  // Shuts the engine down now, if this object owns it.
  void ShutDown();

  // PluginRegistry:
  FlutterDesktopPluginRegistrarRef GetRegistrarForPlugin(
      const std::string& plugin_name) override;

  // The engine's messenger; null when there is no engine.
  BinaryMessenger* messenger() { return messenger_.get(); }

  void ReloadSystemFonts();

  // Runs `callback` once on the main thread after the next frame.
  void SetNextFrameCallback(std::function<void()> callback);

  // The C engine (null when there is none).
  FlutterDesktopEngineRef engine() const { return engine_; }

 private:
  friend class FlutterViewController;

  // Hands the C engine to a view controller; this object no longer shuts it
  // down.
  FlutterDesktopEngineRef RelinquishEngine();

  FlutterDesktopEngineRef engine_ = nullptr;
  bool owns_engine_ = true;
  std::unique_ptr<BinaryMessengerImpl> messenger_;
  std::function<void()> next_frame_callback_;
};

}  // namespace flutter

#endif  // QUILLET_EMBEDDING_WINDOWS_FLUTTER_ENGINE_H_
