// The C interface of flutter_windows.dll, the embedding that runs the
// application (data/app.so) for the host: the engine, its view (a child
// window), platform messages and plugin registrars.
//
// Threads: every function here is called on the main thread, the thread that
// created the engine and runs the window message loop, except the messenger
// functions that flutter_messenger.h allows elsewhere. The application runs on
// a thread of its own; what it sends reaches the main thread through the
// message loop.
//
// Ownership: an engine belongs to its creator until a view controller takes
// it; from then on the controller owns it and destroys it with itself.
#ifndef QUILLET_EMBEDDING_FLUTTER_WINDOWS_H_
#define QUILLET_EMBEDDING_FLUTTER_WINDOWS_H_

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <windows.h>

#include "embedding/flutter_export.h"
#include "embedding/flutter_messenger.h"
#include "embedding/flutter_plugin_registrar.h"
#include "embedding/flutter_texture_registrar.h"

#if defined(__cplusplus)
extern "C" {
#endif

typedef struct FlutterDesktopViewControllerState*
    FlutterDesktopViewControllerRef;
typedef struct FlutterDesktopView* FlutterDesktopViewRef;
typedef struct FlutterDesktopEngine* FlutterDesktopEngineRef;

// What the engine runs. Relative paths are resolved against the folder of the
// process's executable.
typedef struct {
  const wchar_t* assets_path;       // folder of the application's assets
  const wchar_t* icu_data_path;     // ICU data file
  const wchar_t* aot_library_path;  // the application library (app.so)
  // Entry point in the application; null or empty means "main".
  const char* dart_entrypoint;
  // Arguments handed to the entry point, UTF-8; null when the count is 0.
  int dart_entrypoint_argc;
  const char** dart_entrypoint_argv;
  // Engine settings this embedding has no use for; 0 each.
  int32_t gpu_preference;
  int32_t ui_thread_policy;
  int32_t reserved;
} FlutterDesktopEngineProperties;

// ---- Engine ----

// Checks the project's files and loads the application: the assets folder and
// the ICU data file must exist, and the application must load as a DLL (its
// file name does not matter) and export its entry function. Null on failure,
// with one line on standard error saying why. The application is not started
// yet (see FlutterDesktopEngineRun).
FLUTTER_EXPORT FlutterDesktopEngineRef
FlutterDesktopEngineCreate(const FlutterDesktopEngineProperties* properties);

// Shuts the engine down and frees it: the application thread is stopped (a
// message it waits on is answered with zero bytes, and it is told to stop),
// registrar destruction handlers run, the messenger becomes unavailable, and
// the view goes away. Only for engines that no view controller has taken.
// Returns true when there was an engine.
FLUTTER_EXPORT bool FlutterDesktopEngineDestroy(FlutterDesktopEngineRef engine);

// Starts the application on its own thread, once; `entry_point` (null or
// empty for the project's own) names the entry point for the application.
// A view controller runs its engine if this has not been called. Returns
// false if the engine already runs.
FLUTTER_EXPORT bool FlutterDesktopEngineRun(FlutterDesktopEngineRef engine,
                                            const char* entry_point);

// Recreates the fonts the view draws with from the current system settings
// and draws a new frame.
FLUTTER_EXPORT void FlutterDesktopEngineReloadSystemFonts(
    FlutterDesktopEngineRef engine);

// The registrar for `plugin_name`: the one created before for that name, or
// a new one, remembered in creation order.
FLUTTER_EXPORT FlutterDesktopPluginRegistrarRef
FlutterDesktopEngineGetPluginRegistrar(FlutterDesktopEngineRef engine,
                                       const char* plugin_name);

// The engine's messenger (no reference is added).
FLUTTER_EXPORT FlutterDesktopMessengerRef
FlutterDesktopEngineGetMessenger(FlutterDesktopEngineRef engine);

FLUTTER_EXPORT FlutterDesktopTextureRegistrarRef
FlutterDesktopEngineGetTextureRegistrar(FlutterDesktopEngineRef engine);

typedef void (*VoidCallback)(void* user_data);

// Runs `callback` once, on the main thread, after the next frame that the
// view paints from now on. Replaces a callback that has not run yet.
FLUTTER_EXPORT void FlutterDesktopEngineSetNextFrameCallback(
    FlutterDesktopEngineRef engine, VoidCallback callback, void* user_data);

// ---- View controller and view ----

// Creates the view (a child window of `width` by `height` pixels, parked in
// a hidden message-only parent until the host makes it the child of its own
// window) and takes ownership of `engine`, running it if it does not run yet.
// Null on failure; the engine is then destroyed all the same.
FLUTTER_EXPORT FlutterDesktopViewControllerRef
FlutterDesktopViewControllerCreate(int width, int height,
                                   FlutterDesktopEngineRef engine);

// Shuts down the engine (see FlutterDesktopEngineDestroy) and destroys the
// view.
FLUTTER_EXPORT void FlutterDesktopViewControllerDestroy(
    FlutterDesktopViewControllerRef controller);

FLUTTER_EXPORT FlutterDesktopEngineRef FlutterDesktopViewControllerGetEngine(
    FlutterDesktopViewControllerRef controller);

FLUTTER_EXPORT FlutterDesktopViewRef
FlutterDesktopViewControllerGetView(FlutterDesktopViewControllerRef controller);

// Draws a frame now, visible or not, and repaints the view's window.
FLUTTER_EXPORT void FlutterDesktopViewControllerForceRedraw(
    FlutterDesktopViewControllerRef controller);

// Offers a message of the host's top-level window to the embedding. True
// when the embedding consumed it, with the message's result in `result`.
// This embedding consumes none.
FLUTTER_EXPORT bool FlutterDesktopViewControllerHandleTopLevelWindowProc(
    FlutterDesktopViewControllerRef controller, HWND hwnd, UINT message,
    WPARAM wparam, LPARAM lparam, LRESULT* result);

// The view's child window.
FLUTTER_EXPORT HWND FlutterDesktopViewGetHWND(FlutterDesktopViewRef view);

// ---- Plugin registrar (Windows part) ----

// The view of the registrar's engine; null while the engine has none.
FLUTTER_EXPORT FlutterDesktopViewRef FlutterDesktopPluginRegistrarGetView(
    FlutterDesktopPluginRegistrarRef registrar);

// ---- Process-wide helpers ----

// Dots per inch of `monitor` (96 is 100 %): shcore's effective DPI, or the
// screen's LOGPIXELSX where shcore has none or the monitor is null.
FLUTTER_EXPORT UINT FlutterDesktopGetDpiForMonitor(HMONITOR monitor);

// Dots per inch of the monitor that holds most of `hwnd`.
FLUTTER_EXPORT UINT FlutterDesktopGetDpiForHWND(HWND hwnd);

// Makes the embedding's own C++ output streams follow the C runtime's
// standard output and error again, after the host gave the process a new
// console.
FLUTTER_EXPORT void FlutterDesktopResyncOutputStreams();

#if defined(__cplusplus)
}  // extern "C"
#endif

#endif  // QUILLET_EMBEDDING_FLUTTER_WINDOWS_H_
