// The native plugins of the application, registered with a running engine
// in a fixed order: eight from their own libraries beside the executable,
// and the compiled-in firebase_core plugin third.
#ifndef QUILLET_HOST_PLUGIN_REGISTRANT_H_
#define QUILLET_HOST_PLUGIN_REGISTRANT_H_

#include "embedding/windows/plugin_registry.h"

// Hands each plugin the engine's registrar of its name. Called once per main
// window, after the engine and view exist. Main thread only.
void RegisterPlugins(flutter::PluginRegistry* registry);

#endif  // QUILLET_HOST_PLUGIN_REGISTRANT_H_
