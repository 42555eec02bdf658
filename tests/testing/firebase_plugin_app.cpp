// An application (data/app.so) that is also another FlutterFire plugin: it
// makes itself known to the core plugin through Quillet.exe's exported
// RegisterFlutterFirebasePlugin, whose channel name is a standard-library
// string, and then runs the scripted mode. The cross-compiler test builds it
// with one compiler and runs it in the Quillet.exe that the other compiler
// built, so that the string, the plugin's virtual calls and the map of
// constants it returns cross between the two compilers' code. Its
// constants, for every app: {"compiler": "clang" or "gcc"}, under
// kPluginChannel.
#include <windows.h>

#include <string>

#include "dart_app/channel_script.h"
#include "dart_app/environment.h"
#include "embedding/app_interface.h"
#include "embedding/wrapper/encodable_value.h"
#include "firebase_core/firebase_core_plugin_c_api.h"
#include "firebase_core/flutter_firebase_plugin.h"

namespace {

constexpr char kPluginChannel[] = "plugins.quillet.test/compiler";
#if defined(__clang__)
constexpr char kCompiler[] = "clang";
#else
constexpr char kCompiler[] = "gcc";
#endif

class CompilerPlugin final
    : public firebase_core_windows::FlutterFirebasePlugin {
 public:
  flutter::EncodableMap GetPluginConstants(const firebase::App&) override {
    return flutter::EncodableMap{{flutter::EncodableValue("compiler"),
                                  flutter::EncodableValue(kCompiler)}};
  }
  void OnCoreReinitialized() override {}
};

}  // namespace

extern "C" __declspec(dllexport) int QuilletAppMain(
    const QuilletEngineApi* engine, int, const char* const*) {
  // Lives as long as the process, as the core plugin asks. Registered before
  // the first message is sent: the main thread looks at the plugins only
  // while it answers one.
  static CompilerPlugin plugin;
  firebase_core_windows::RegisterFlutterFirebasePlugin(
      std::string(kPluginChannel), &plugin);
  return quillet::dart_app::RunScriptedMode(
      engine, quillet::dart_app::EnvironmentValue(L"QUILLET_CHANNEL_SCRIPT"),
      quillet::dart_app::EnvironmentValue(L"QUILLET_CHANNEL_REPLIES"));
}
