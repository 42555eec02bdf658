// Plugin registrars: one per plugin name and engine, created on first
// request, in the order asked for, and owned by the engine. When the engine
// shuts down it calls each registrar's destruction handler (in creation
// order, on the main thread) and then frees the registrars.
#ifndef QUILLET_EMBEDDING_FLUTTER_PLUGIN_REGISTRAR_H_
#define QUILLET_EMBEDDING_FLUTTER_PLUGIN_REGISTRAR_H_

#include "embedding/flutter_export.h"
#include "embedding/flutter_messenger.h"
#include "embedding/flutter_texture_registrar.h"

#if defined(__cplusplus)
extern "C" {
#endif

typedef struct FlutterDesktopPluginRegistrar* FlutterDesktopPluginRegistrarRef;

typedef void (*FlutterDesktopOnPluginRegistrarDestroyed)(
    FlutterDesktopPluginRegistrarRef registrar);

// The messenger of the registrar's engine (no reference is added).
FLUTTER_EXPORT FlutterDesktopMessengerRef
FlutterDesktopPluginRegistrarGetMessenger(
    FlutterDesktopPluginRegistrarRef registrar);

// The texture registrar of the registrar's engine.
FLUTTER_EXPORT FlutterDesktopTextureRegistrarRef
FlutterDesktopRegistrarGetTextureRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);

// Sets the one function called when the registrar goes away (replacing the
// one before; null sets none).
FLUTTER_EXPORT void FlutterDesktopPluginRegistrarSetDestructionHandler(
    FlutterDesktopPluginRegistrarRef registrar,
    FlutterDesktopOnPluginRegistrarDestroyed callback);

#if defined(__cplusplus)
}  // extern "C"
#endif

#endif  // QUILLET_EMBEDDING_FLUTTER_PLUGIN_REGISTRAR_H_
