// The registration functions of the eight plugin libraries that ship beside
// Quillet.exe. Each library exports its function with C linkage; the host
// imports all eight at load time, so the libraries must be present for the
// program to start. Main thread only, once per engine.
#ifndef QUILLET_PLUGINS_PLUGINS_H_
#define QUILLET_PLUGINS_PLUGINS_H_

#include "embedding/flutter_plugin_registrar.h"

// Exported by the plugin library that defines the function (each is built
// with QUILLET_PLUGIN_LIBRARY), imported by everything else.
#if defined(QUILLET_PLUGIN_LIBRARY)
#define QUILLET_PLUGIN_EXPORT __declspec(dllexport)
#else
#define QUILLET_PLUGIN_EXPORT __declspec(dllimport)
#endif

#if defined(__cplusplus)
extern "C" {
#endif

// connectivity_plus_plugin.dll
QUILLET_PLUGIN_EXPORT void ConnectivityPlusWindowsPluginRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);
// file_selector_windows_plugin.dll
QUILLET_PLUGIN_EXPORT void FileSelectorWindowsRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);
// flutter_secure_storage_windows_plugin.dll
QUILLET_PLUGIN_EXPORT void
FlutterSecureStorageWindowsPluginRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);
// media_kit_libs_windows_video_plugin.dll
QUILLET_PLUGIN_EXPORT void
MediaKitLibsWindowsVideoPluginCApiRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);
// media_kit_video_plugin.dll
QUILLET_PLUGIN_EXPORT void MediaKitVideoPluginCApiRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);
// share_plus_plugin.dll
QUILLET_PLUGIN_EXPORT void SharePlusWindowsPluginCApiRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);
// url_launcher_windows_plugin.dll
QUILLET_PLUGIN_EXPORT void UrlLauncherWindowsRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);
// volume_controller_plugin.dll
QUILLET_PLUGIN_EXPORT void VolumeControllerPluginCApiRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);

#if defined(__cplusplus)
}  // extern "C"
#endif

#endif  // QUILLET_PLUGINS_PLUGINS_H_
