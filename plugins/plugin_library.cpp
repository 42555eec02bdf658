// The body of each plugin library: its exported registration function and
// the plugin it registers, which answers on the channel
// "quillet/plugins/<registrar name>" with its own registrar name (a string
// in the standard codec), so that a running application can see that the
// library was loaded and registered with a working registrar.
//
// Written against the embedding's C interface alone, with no C++ standard
// library and no exceptions: so the library carries no copy of the C++
// runtime (each copy would be a quarter of a megabyte, eight times over),
// only the C runtime's start-up code. QUILLET_PLUGIN_REGISTER_FUNCTION and
// QUILLET_PLUGIN_REGISTRAR_NAME are set per library by the build.
//
// Main thread only, as the embedding delivers messages and registers
// plugins there. plugins/plugins.h, which declares the functions for their
// callers, is not included: its declarations import what this defines.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "embedding/flutter_messenger.h"
#include "embedding/flutter_plugin_registrar.h"

namespace {

constexpr char kChannel[] = "quillet/plugins/" QUILLET_PLUGIN_REGISTRAR_NAME;
constexpr char kName[] = QUILLET_PLUGIN_REGISTRAR_NAME;
constexpr size_t kNameSize = sizeof(kName) - 1;
// The reply: the standard codec's string type (7), its size in one byte
// (every registrar name is shorter than 254 bytes), then the name's bytes.
static_assert(kNameSize < 254, "the size must fit the one-byte form");
constexpr uint8_t kStringType = 7;

void AnswerWithName(FlutterDesktopMessengerRef messenger,
                    const FlutterDesktopMessage* message, void*) {
  uint8_t reply[2 + kNameSize];
  reply[0] = kStringType;
  reply[1] = static_cast<uint8_t>(kNameSize);
  memcpy(reply + 2, kName, kNameSize);
  FlutterDesktopMessengerSendResponse(messenger, message->response_handle,
                                      reply, sizeof(reply));
}

// The registrar goes with its engine: the channel's handler goes first.
void OnRegistrarDestroyed(FlutterDesktopPluginRegistrarRef registrar) {
  FlutterDesktopMessengerSetCallback(
      FlutterDesktopPluginRegistrarGetMessenger(registrar), kChannel, nullptr,
      nullptr);
}

}  // namespace

// Exported through its declaration in plugins/plugins.h.
extern "C" void QUILLET_PLUGIN_REGISTER_FUNCTION(
    FlutterDesktopPluginRegistrarRef registrar) {
  if (registrar == nullptr) return;
  FlutterDesktopMessengerSetCallback(
      FlutterDesktopPluginRegistrarGetMessenger(registrar), kChannel,
      &AnswerWithName, nullptr);
  FlutterDesktopPluginRegistrarSetDestructionHandler(registrar,
                                                     &OnRegistrarDestroyed);
}
