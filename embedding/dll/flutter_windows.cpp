// The C functions of flutter_windows.dll: casts from the opaque handles onto
// the engine's classes. Every function accepts null handles and then does
// nothing (or returns null, false or 0).
#include "embedding/flutter_windows.h"

#include <cstdio>
#include <memory>

#include "embedding/dll/engine.h"
#include "embedding/dll/messenger.h"
#include "embedding/dll/util.h"

using quillet::embedder::Engine;
using quillet::embedder::Messenger;
using quillet::embedder::Registrar;
using quillet::embedder::View;
using quillet::embedder::ViewController;

namespace {

// A handle is the object's own address under another type, so these casts check nothing: null
// stays null, and a handle to a destroyed object is a dangling pointer.
Engine* ToEngine(FlutterDesktopEngineRef ref) {
  return reinterpret_cast<Engine*>(ref);
}
FlutterDesktopEngineRef ToRef(Engine* engine) {
  return reinterpret_cast<FlutterDesktopEngineRef>(engine);
}
ViewController* ToController(FlutterDesktopViewControllerRef ref) {
  return reinterpret_cast<ViewController*>(ref);
}
View* ToView(FlutterDesktopViewRef ref) { return reinterpret_cast<View*>(ref); }
FlutterDesktopViewRef ToRef(View* view) {
  return reinterpret_cast<FlutterDesktopViewRef>(view);
}
Messenger* ToMessenger(FlutterDesktopMessengerRef ref) {
  return reinterpret_cast<Messenger*>(ref);
}
FlutterDesktopMessengerRef ToRef(Messenger* messenger) {
  return reinterpret_cast<FlutterDesktopMessengerRef>(messenger);
}
Registrar* ToRegistrar(FlutterDesktopPluginRegistrarRef ref) {
  return reinterpret_cast<Registrar*>(ref);
}

}  // namespace

// ---- Engine ----

FlutterDesktopEngineRef FlutterDesktopEngineCreate(
    const FlutterDesktopEngineProperties* properties) {
  if (properties == nullptr) return nullptr;
  // The caller owns the result until it passes it to FlutterDesktopEngineDestroy or to
  // FlutterDesktopViewControllerCreate. A failed Create gives a null handle.
  return ToRef(Engine::Create(*properties).release());
}

// Only for an engine that no view controller has taken; the controller's unique_ptr would delete
// it a second time. The delete runs the whole shutdown, so it can block for up to kStopTimeoutMs
// (10 seconds) while the application stops, and it calls the plugins' destruction handlers.
bool FlutterDesktopEngineDestroy(FlutterDesktopEngineRef engine) {
  if (engine == nullptr) return false;
  delete ToEngine(engine);
  return true;
}

// A null or empty entry_point falls back to the one given in the properties, then to "main". A
// second successful start is impossible, so a later call returns false.
bool FlutterDesktopEngineRun(FlutterDesktopEngineRef engine,
                             const char* entry_point) {
  return engine != nullptr && ToEngine(engine)->Run(entry_point);
}

void FlutterDesktopEngineReloadSystemFonts(FlutterDesktopEngineRef engine) {
  if (engine != nullptr) ToEngine(engine)->ReloadSystemFonts();
}

// The same name gives the same registrar again. The handle stays valid while others are added,
// because the engine's vector holds pointers to registrars, and it ends with the engine.
FlutterDesktopPluginRegistrarRef FlutterDesktopEngineGetPluginRegistrar(
    FlutterDesktopEngineRef engine, const char* plugin_name) {
  if (engine == nullptr || plugin_name == nullptr) return nullptr;
  return reinterpret_cast<FlutterDesktopPluginRegistrarRef>(
      ToEngine(engine)->GetRegistrar(plugin_name));
}

// No reference is added for the caller. Whoever keeps the messenger beyond the engine's life must
// call FlutterDesktopMessengerAddRef first, since the engine drops its own reference on shutdown.
FlutterDesktopMessengerRef FlutterDesktopEngineGetMessenger(
    FlutterDesktopEngineRef engine) {
  return engine != nullptr ? ToRef(ToEngine(engine)->messenger()) : nullptr;
}

FlutterDesktopTextureRegistrarRef FlutterDesktopEngineGetTextureRegistrar(
    FlutterDesktopEngineRef engine) {
  return engine != nullptr
             ? reinterpret_cast<FlutterDesktopTextureRegistrarRef>(
                   ToEngine(engine)->texture_registrar())
             : nullptr;
}

// There is one slot: a new callback replaces a waiting one, and each runs once. If 5 frames were
// rendered when it is set, a notice for frame 5 still in the queue is ignored (5 <= 5), and the
// callback runs when the count has reached 6.
void FlutterDesktopEngineSetNextFrameCallback(FlutterDesktopEngineRef engine,
                                              VoidCallback callback,
                                              void* user_data) {
  if (engine != nullptr) {
    ToEngine(engine)->SetNextFrameCallback(callback, user_data);
  }
}

// ---- View controller and view ----

FlutterDesktopViewControllerRef FlutterDesktopViewControllerCreate(
    int width, int height, FlutterDesktopEngineRef engine) {
  if (engine == nullptr) return nullptr;
  auto controller = std::make_unique<ViewController>();
  // Ownership passes here, before anything can fail, so after a null result the host must neither
  // use nor destroy the engine it passed in.
  controller->engine.reset(ToEngine(engine));
  if (!controller->engine->CreateView(width, height)) {
    std::fprintf(stderr, "Cannot create the view's window (error %lu).\n",
                 static_cast<unsigned long>(GetLastError()));
    return nullptr;  // the engine goes with the controller
  }
  // The host may have started the application already with an entry point of its own; only
  // otherwise is the default one used. Starting after the view means that a failed CreateView has
  // no thread from this call to stop.
  if (!controller->engine->running()) controller->engine->Run(nullptr);
  return reinterpret_cast<FlutterDesktopViewControllerRef>(
      controller.release());
}

void FlutterDesktopViewControllerDestroy(
    FlutterDesktopViewControllerRef controller) {
  // Deleting null does nothing, so no check is needed. The engine goes with its controller,
  // through the same shutdown as in FlutterDesktopEngineDestroy.
  delete ToController(controller);
}

FlutterDesktopEngineRef FlutterDesktopViewControllerGetEngine(
    FlutterDesktopViewControllerRef controller) {
  // Borrowed: the controller still owns the engine, so this handle must not be destroyed.
  return controller != nullptr ? ToRef(ToController(controller)->engine.get())
                               : nullptr;
}

FlutterDesktopViewRef FlutterDesktopViewControllerGetView(
    FlutterDesktopViewControllerRef controller) {
  return controller != nullptr ? ToRef(ToController(controller)->engine->view())
                               : nullptr;
}

void FlutterDesktopViewControllerForceRedraw(
    FlutterDesktopViewControllerRef controller) {
  if (controller != nullptr) ToController(controller)->engine->ForceRedraw();
}

// The result argument is left unwritten; false tells the host to carry on with its own handling of
// the message.
bool FlutterDesktopViewControllerHandleTopLevelWindowProc(
    FlutterDesktopViewControllerRef, HWND, UINT, WPARAM, LPARAM, LRESULT*) {
  // The view follows its parent through its own messages (size, DPI); no
  // message of the top-level window needs the embedding.
  return false;
}

HWND FlutterDesktopViewGetHWND(FlutterDesktopViewRef view) {
  return view != nullptr ? ToView(view)->hwnd() : nullptr;
}

// ---- Plugin registrar ----

FlutterDesktopMessengerRef FlutterDesktopPluginRegistrarGetMessenger(
    FlutterDesktopPluginRegistrarRef registrar) {
  return registrar != nullptr
             ? ToRef(ToRegistrar(registrar)->engine()->messenger())
             : nullptr;
}

FlutterDesktopTextureRegistrarRef FlutterDesktopRegistrarGetTextureRegistrar(
    FlutterDesktopPluginRegistrarRef registrar) {
  return registrar != nullptr
             ? reinterpret_cast<FlutterDesktopTextureRegistrarRef>(
                   ToRegistrar(registrar)->engine()->texture_registrar())
             : nullptr;
}

void FlutterDesktopPluginRegistrarSetDestructionHandler(
    FlutterDesktopPluginRegistrarRef registrar,
    FlutterDesktopOnPluginRegistrarDestroyed callback) {
  if (registrar != nullptr) {
    // One handler per registrar: a later call replaces it and null removes it. The engine clears
    // the field before calling the handler, and calls it while the messenger still works.
    ToRegistrar(registrar)->destruction_handler = callback;
  }
}

FlutterDesktopViewRef FlutterDesktopPluginRegistrarGetView(
    FlutterDesktopPluginRegistrarRef registrar) {
  // Null until the engine has a view, which a plugin registered before the view controller was
  // created will see.
  return registrar != nullptr ? ToRef(ToRegistrar(registrar)->engine()->view())
                              : nullptr;
}

// ---- Messenger ----

bool FlutterDesktopMessengerSend(FlutterDesktopMessengerRef messenger,
                                 const char* channel, const uint8_t* message,
                                 size_t message_size) {
  return FlutterDesktopMessengerSendWithReply(messenger, channel, message,
                                              message_size, nullptr, nullptr);
}

bool FlutterDesktopMessengerSendWithReply(FlutterDesktopMessengerRef messenger,
                                          const char* channel,
                                          const uint8_t* /*message*/,
                                          size_t /*message_size*/,
                                          FlutterDesktopBinaryReply reply,
                                          void* user_data) {
  // The application listens on no channel: the message is not kept, and
  // the reply, if asked for, is empty.
  if (messenger == nullptr || channel == nullptr) return false;
  // The channel name is tested only for null and goes no further. Queued replies are called by
  // Engine::RunHostReplies with null data and size 0, from the mailbox or during shutdown.
  return ToMessenger(messenger)->SendToApp(reply, user_data);
}

void FlutterDesktopMessengerSendResponse(
    FlutterDesktopMessengerRef messenger,
    const FlutterDesktopMessageResponseHandle* handle, const uint8_t* data,
    size_t data_length) {
  if (messenger == nullptr || handle == nullptr) return;
  // The handle is the number that DeliverAppMessages cast to a pointer, so it is cast back and
  // never dereferenced. Null data forces the length to 0: null with a length of 16 is sent as an
  // empty answer.
  ToMessenger(messenger)->SendResponse(reinterpret_cast<uintptr_t>(handle),
                                       data, data != nullptr ? data_length : 0);
}

void FlutterDesktopMessengerSetCallback(FlutterDesktopMessengerRef messenger,
                                        const char* channel,
                                        FlutterDesktopMessageCallback callback,
                                        void* user_data) {
  if (messenger == nullptr || channel == nullptr) return;
  // DeliverAppMessages looks the handler up by exact channel name; a message on a channel without
  // one is completed empty.
  ToMessenger(messenger)->SetCallback(channel, callback, user_data);
}

FlutterDesktopMessengerRef FlutterDesktopMessengerAddRef(
    FlutterDesktopMessengerRef messenger) {
  // Keeps the Messenger object alive, not the engine. After shutdown has detached it, a holder can
  // still ask FlutterDesktopMessengerIsAvailable, and must balance this call with a Release.
  if (messenger != nullptr) ToMessenger(messenger)->AddRef();
  return messenger;
}

void FlutterDesktopMessengerRelease(FlutterDesktopMessengerRef messenger) {
  if (messenger != nullptr) ToMessenger(messenger)->Release();
}

bool FlutterDesktopMessengerIsAvailable(FlutterDesktopMessengerRef messenger) {
  return messenger != nullptr && ToMessenger(messenger)->IsAvailable();
}

FlutterDesktopMessengerRef FlutterDesktopMessengerLock(
    FlutterDesktopMessengerRef messenger) {
  // A thread other than the main one should check availability and use the messenger between Lock
  // and Unlock; otherwise the engine could shut down between the check and the use.
  if (messenger != nullptr) ToMessenger(messenger)->Lock();
  return messenger;
}

void FlutterDesktopMessengerUnlock(FlutterDesktopMessengerRef messenger) {
  if (messenger != nullptr) ToMessenger(messenger)->Unlock();
}

// ---- Process-wide helpers ----

UINT FlutterDesktopGetDpiForMonitor(HMONITOR monitor) {
  return quillet::embedder::DpiForMonitor(monitor);
}

UINT FlutterDesktopGetDpiForHWND(HWND hwnd) {
  // A window outside every screen still gets the nearest monitor; a null window passes a null
  // monitor on.
  return quillet::embedder::DpiForMonitor(
      hwnd != nullptr ? MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST)
                      : nullptr);
}

void FlutterDesktopResyncOutputStreams() {
  // The C runtime's streams (shared with the host) were reopened on a new
  // console; the embedding writes through them and forgets any failure from
  // writing while there was no console.
  std::clearerr(stdout);
  std::clearerr(stderr);
}

// Window classes outlive a DLL that is unloaded; a later load would find
// them pointing at code that is gone.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason,
                               LPVOID reserved) {
  // On detach, a null reserved means the DLL is being unloaded from a process that goes on;
  // otherwise the process is ending and its classes go with it. UnregisterClassW fails while a
  // window of the class exists, so engines and views must be destroyed before the unload. A class
  // that was never registered just makes the call fail.
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
    UnregisterClassW(quillet::embedder::kViewClassName, instance);
    UnregisterClassW(quillet::embedder::kEngineWindowClassName, instance);
  }
  return TRUE;
}
