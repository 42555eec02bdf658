// The engine: the loaded application, its thread and mailbox, the messenger,
// the plugin registrars, the view and the engine's own hidden window, through
// which everything from other threads reaches the main thread.
//
// Created, used and destroyed on the main thread (the thread that created
// it); the only exceptions are the messenger's thread-safe parts. The C
// functions in flutter_windows.cpp are thin casts onto these classes.
#ifndef QUILLET_EMBEDDING_DLL_ENGINE_H_
#define QUILLET_EMBEDDING_DLL_ENGINE_H_

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "embedding/dll/app_channel.h"
#include "embedding/dll/app_runner.h"
#include "embedding/dll/messenger.h"
#include "embedding/dll/view.h"
#include "embedding/flutter_windows.h"

namespace quillet {
namespace embedder {

class Engine;

// A plugin registrar: a name, its engine, and the handler to call when the
// engine shuts down. Owned by the engine.
class Registrar {
 public:
  Registrar(Engine* engine, std::string name)
      : engine_(engine), name_(std::move(name)) {}

  Engine* engine() const { return engine_; }
  const std::string& name() const { return name_; }
  FlutterDesktopOnPluginRegistrarDestroyed destruction_handler = nullptr;

 private:
  Engine* engine_;
  std::string name_;
};

// Stands behind FlutterDesktopTextureRegistrarRef; holds nothing.
struct TextureRegistrar {};

class Engine {
 public:
  // Checks the files and loads the application; null (with a line on
  // standard error) on failure.
  static std::unique_ptr<Engine> Create(
      const FlutterDesktopEngineProperties& properties);

  // Shuts down: see FlutterDesktopEngineDestroy.
  ~Engine();

  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Starts the application thread, once.
  bool Run(const char* entry_point);
  bool running() const { return runner_->started(); }

  // Creates the view at the given size; false when its window could not be
  // created.
  bool CreateView(int width, int height);
  View* view() const { return view_.get(); }

  Messenger* messenger() const { return messenger_; }
  TextureRegistrar* texture_registrar() { return &texture_registrar_; }
  // The registrar of `name`, created on first request.
  Registrar* GetRegistrar(const std::string& name);

  void SetNextFrameCallback(VoidCallback callback, void* user_data);
  void ReloadSystemFonts();
  void ForceRedraw();

  // Answers a message to the embedding's own channel.
  std::vector<uint8_t> AnswerEmbeddingQuery(
      const std::vector<uint8_t>& query) const;

 private:
  Engine() = default;

  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam,
                                     LPARAM lparam);
  // Handles everything waiting in the mailbox.
  void HandleMailbox();
  void DeliverAppMessages();
  void RunHostReplies(const std::vector<HostReply>& replies);
  void CloseTopLevelWindow();
  void OnFrameRendered();
  void OnFrameDone();

  HWND window_ = nullptr;  // message-only, owned
  std::shared_ptr<AppChannel> channel_;
  std::unique_ptr<AppRunner> runner_;
  Messenger* messenger_ = nullptr;                      // one reference owned
  std::vector<std::unique_ptr<Registrar>> registrars_;  // creation order
  TextureRegistrar texture_registrar_;
  std::unique_ptr<View> view_;
  std::vector<std::string> arguments_;
  std::string entry_point_;
  // Cleared when the engine goes; lets a dispatch loop notice that a handler
  // destroyed the engine under it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  uint64_t frames_rendered_ = 0;
  VoidCallback next_frame_callback_ = nullptr;
  void* next_frame_user_data_ = nullptr;
  // The callback runs after a frame numbered above this.
  uint64_t next_frame_after_ = 0;
  unsigned font_reloads_ = 0;
};

// What a view controller is: the owner of its engine, whose view it shows.
struct ViewController {
  std::unique_ptr<Engine> engine;
};

}  // namespace embedder
}  // namespace quillet

#endif  // QUILLET_EMBEDDING_DLL_ENGINE_H_
