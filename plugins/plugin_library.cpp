// The body of each plugin library: its exported registration function.
// QUILLET_PLUGIN_REGISTER_FUNCTION and QUILLET_PLUGIN_REGISTRAR_NAME are set
// per library by the build.
#include "plugins/named_plugin.h"
#include "plugins/plugins.h"

extern "C" __declspec(dllexport) void QUILLET_PLUGIN_REGISTER_FUNCTION(
    FlutterDesktopPluginRegistrarRef registrar) {
  quillet::plugins::RegisterNamedPlugin(registrar,
                                        QUILLET_PLUGIN_REGISTRAR_NAME);
}
