// The plugin that every plugin library of this bundle registers: it answers
// on the channel "quillet/plugins/<registrar name>" with its own registrar
// name, so that a running application can see that the library was loaded
// and registered with a working registrar. The registrar owns the plugin.
#ifndef QUILLET_PLUGINS_NAMED_PLUGIN_H_
#define QUILLET_PLUGINS_NAMED_PLUGIN_H_

#include "embedding/flutter_plugin_registrar.h"

namespace quillet {
namespace plugins {

// Creates the plugin for `registrar`, which the engine made for
// `registrar_name`, and hands it to the registrar. Main thread only.
void RegisterNamedPlugin(FlutterDesktopPluginRegistrarRef registrar,
                         const char* registrar_name);

}  // namespace plugins
}  // namespace quillet

#endif  // QUILLET_PLUGINS_NAMED_PLUGIN_H_
