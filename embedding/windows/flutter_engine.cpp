/*
 * Wraps the C engine in an owning object: the constructor turns an EngineProject into the C
 * properties, creates the engine and, if that worked, a messenger over it. Without an engine,
 * calls do nothing or return false or null. The owner destroys the engine: this object through
 * ShutDown until RelinquishEngine clears owns_engine_, the receiving controller after that.
 */
#include "embedding/windows/flutter_engine.h"

#include <utility>
#include <vector>

namespace flutter {

FlutterEngine::FlutterEngine(const EngineProject& project) {
  // The entries borrow the storage of the project's strings, so the project must stay unchanged
  // until FlutterDesktopEngineCreate returns.
  std::vector<const char*> argv;
  for (const std::string& argument : project.dart_entrypoint_arguments) {
    argv.push_back(argument.c_str());
  }
  FlutterDesktopEngineProperties properties = {};
  properties.assets_path = project.assets_path.c_str();
  properties.icu_data_path = project.icu_data_path.c_str();
  properties.aot_library_path = project.aot_library_path.c_str();
  properties.dart_entrypoint = project.dart_entrypoint.c_str();
  properties.dart_entrypoint_argc = static_cast<int>(argv.size());
  properties.dart_entrypoint_argv = argv.empty() ? nullptr : argv.data();
  properties.gpu_preference = project.gpu_preference;
  properties.ui_thread_policy = project.ui_thread_policy;
  properties.reserved = project.reserved;
  engine_ = FlutterDesktopEngineCreate(&properties);
  if (engine_ != nullptr) {
    messenger_ = std::make_unique<BinaryMessengerImpl>(
        FlutterDesktopEngineGetMessenger(engine_));
  }
}

FlutterEngine::~FlutterEngine() { ShutDown(); }

bool FlutterEngine::Run(const char* entry_point) {
  return engine_ != nullptr && FlutterDesktopEngineRun(engine_, entry_point);
}

void FlutterEngine::ShutDown() {
  if (engine_ != nullptr && owns_engine_) {
    FlutterDesktopEngineDestroy(engine_);
  }
  // Cleared so that a second call, such as the destructor's after an explicit ShutDown, finds
  // nothing to destroy.
  engine_ = nullptr;
}

FlutterDesktopPluginRegistrarRef FlutterEngine::GetRegistrarForPlugin(
    const std::string& plugin_name) {
  if (engine_ == nullptr) return nullptr;
  return FlutterDesktopEngineGetPluginRegistrar(engine_, plugin_name.c_str());
}

void FlutterEngine::ReloadSystemFonts() {
  if (engine_ != nullptr) FlutterDesktopEngineReloadSystemFonts(engine_);
}

void FlutterEngine::SetNextFrameCallback(std::function<void()> callback) {
  if (engine_ == nullptr) return;
  next_frame_callback_ = std::move(callback);
  FlutterDesktopEngineSetNextFrameCallback(
      engine_,
      [](void* user_data) {
        auto* self = static_cast<FlutterEngine*>(user_data);
        // Taken out first: the callback may set the next one.
        std::function<void()> callback = std::move(self->next_frame_callback_);
        // A moved-from std::function has an unspecified state, so it is emptied explicitly.
        self->next_frame_callback_ = nullptr;
        if (callback) callback();
      },
      this);
}

FlutterDesktopEngineRef FlutterEngine::RelinquishEngine() {
  // engine_ keeps its value, so registrars and frame callbacks still reach the engine while the
  // controller owns it.
  owns_engine_ = false;
  return engine_;
}

}  // namespace flutter
