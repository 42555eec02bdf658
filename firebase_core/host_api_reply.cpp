/*
 * Builds the error lists that channel handlers answer with, and attaches or detaches those
 * handlers on a messenger. The text of a caught exception and a failed UTF-8 check both end in the
 * string overload of WrapError, while a FlutterError keeps its own code, message and details.
 */
#include "firebase_core/host_api_reply.h"

#include <any>
#include <string>
#include <variant>

#include "base/utf8.h"
#include "firebase_core/pigeon_codec.h"

namespace firebase_core_windows {

flutter::EncodableValue WrapError(std::string_view error_message) {
  return flutter::EncodableList{
      flutter::EncodableValue(std::string(error_message)),
      flutter::EncodableValue("Error"), flutter::EncodableValue()};
}

flutter::EncodableValue WrapError(const FlutterError& error) {
  return flutter::EncodableList{flutter::EncodableValue(error.code()),
                                flutter::EncodableValue(error.message()),
                                error.details()};
}

namespace internal {

const char* ExceptionText(const std::exception& error) {
  if (dynamic_cast<const std::bad_variant_access*>(&error) != nullptr) {
    return "bad variant access";
  }
  if (dynamic_cast<const std::bad_any_cast*>(&error) != nullptr) {
    return "Bad any_cast";
  }
  // This text belongs to `error`, so the caller has to copy it before the exception is gone, as
  // WrapError does.
  return error.what();
}

bool CheckUtf8Arg(std::string_view text, const char* arg_name,
                  const flutter::MessageReply<flutter::EncodableValue>& reply) {
  if (quillet::IsValidUtf8(text)) return true;
  reply(WrapError(std::string(arg_name) + " is not valid UTF-8."));
  return false;
}

void SetChannelHandlers(flutter::BinaryMessenger* messenger, bool install,
                        std::initializer_list<ChannelHandler> handlers) {
  for (const ChannelHandler& entry : handlers) {
    // The channel object lasts for one pass only. The messenger keeps the handler, so the codec
    // passed here must outlive this call.
    flutter::BasicMessageChannel<flutter::EncodableValue> channel(
        messenger, entry.channel, &GetCodec());
    channel.SetMessageHandler(install ? entry.handler : nullptr);
  }
}

}  // namespace internal
}  // namespace firebase_core_windows
