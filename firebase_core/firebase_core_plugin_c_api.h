// The two functions Quillet.exe exports for plugins, under their C++
// (decorated) names:
// - FirebaseCorePluginCApiRegisterWithRegistrar, which plugin registration
//   calls with the engine's registrar for "FirebaseCorePluginCApi";
// - firebase_core_windows::RegisterFlutterFirebasePlugin, through which
//   other FlutterFire plugins make their constants known.
// The second takes a standard-library string, so a library that calls it
// must be built against the same C++ runtime as the executable. A library
// links against the executable's import library (libQuillet.dll.a).
//
// Both run on the platform thread. This is the plugin's Windows part, built
// with the Windows client wrapper over flutter_windows.dll; the plugin
// itself is in firebase_core_plugin.h.
#ifndef QUILLET_FIREBASE_CORE_FIREBASE_CORE_PLUGIN_C_API_H_
#define QUILLET_FIREBASE_CORE_FIREBASE_CORE_PLUGIN_C_API_H_

#include <string>

#include "embedding/flutter_plugin_registrar.h"
#include "firebase_core/flutter_firebase_plugin.h"

#if defined(QUILLET_FIREBASE_CORE_PLUGIN_IMPLEMENTATION)
#define QUILLET_FIREBASE_CORE_PLUGIN_EXPORT __declspec(dllexport)
#else
#define QUILLET_FIREBASE_CORE_PLUGIN_EXPORT __declspec(dllimport)
#endif

// Runs FirebaseCorePlugin::RegisterWithRegistrar on the registrar object
// that the client wrapper keeps for `registrar` (creating it on first use).
QUILLET_FIREBASE_CORE_PLUGIN_EXPORT void
FirebaseCorePluginCApiRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);

namespace firebase_core_windows {

// Stores `plugin` under `channel_name`, replacing a plugin stored under the
// same name. The caller keeps `plugin` alive for the life of the process.
QUILLET_FIREBASE_CORE_PLUGIN_EXPORT void RegisterFlutterFirebasePlugin(
    const std::string& channel_name, FlutterFirebasePlugin* plugin);

}  // namespace firebase_core_windows

#endif  // QUILLET_FIREBASE_CORE_FIREBASE_CORE_PLUGIN_C_API_H_
