/*
 * Builds a plugin that answers each message on its own channel with its name, whatever the message
 * holds, and hands it to the registrar wrapper found for the engine's handle.
 */
#include "plugins/named_plugin.h"

#include <memory>
#include <string>

#include "embedding/windows/plugin_registrar_windows.h"
#include "embedding/wrapper/basic_message_channel.h"
#include "embedding/wrapper/standard_message_codec.h"

namespace quillet {
namespace plugins {
namespace {

class NamedPlugin : public flutter::Plugin {
 public:
  NamedPlugin(flutter::BinaryMessenger* messenger, std::string name)
      : channel_(messenger, "quillet/plugins/" + name,
                 &flutter::StandardMessageCodec::GetInstance()),
        name_(std::move(name)) {
    channel_.SetMessageHandler(
        [name = name_](
            const flutter::EncodableValue&,
            const flutter::MessageReply<flutter::EncodableValue>& reply) {
          reply(flutter::EncodableValue(name));
        });
  }

  // Takes the handler off the messenger, which would otherwise keep it after the plugin is gone.
  ~NamedPlugin() override { channel_.SetMessageHandler(nullptr); }

 private:
  // Must stay declared before name_: members are initialised in this order, and the channel's name
  // is built from the constructor's parameter before that is moved into name_.
  flutter::BasicMessageChannel<flutter::EncodableValue> channel_;
  std::string name_;
};

}  // namespace

void RegisterNamedPlugin(FlutterDesktopPluginRegistrarRef registrar,
                         const char* registrar_name) {
  auto* registrar_windows =
      flutter::PluginRegistrarManager::GetInstance()
          ->GetRegistrar<flutter::PluginRegistrarWindows>(registrar);
  if (registrar_windows == nullptr) return;
  registrar_windows->AddPlugin(std::make_unique<NamedPlugin>(
      registrar_windows->messenger(), registrar_name));
}

}  // namespace plugins
}  // namespace quillet
