/*
 * Binds the three per-app channels to the virtual methods of FirebaseAppHostApi. SetUp registers
 * one lambda per channel, which hands the decoded message to HandleSetter or HandleDelete. Those
 * unpack the arguments in order, answer a null argument with an error themselves, and otherwise
 * call the implementation with a callback from ReplyVoid that sends the answer.
 */
#include "firebase_core/firebase_app_host_api.h"

#include <utility>

#include "embedding/wrapper/basic_message_channel.h"
#include "embedding/wrapper/encodable_value.h"
#include "firebase_core/channel_names.h"
#include "firebase_core/host_api_reply.h"
#include "firebase_core/pigeon_codec.h"

namespace firebase_core_windows {
namespace {

using flutter::EncodableList;
using flutter::EncodableValue;
using Reply = flutter::MessageReply<EncodableValue>;
using VoidResult = std::function<void(std::optional<FlutterError> reply)>;

// The callback of the methods without a result: the error, or a
// one-element list holding null.
VoidResult ReplyVoid(const Reply& reply) {
  // The reply function is captured by value because the implementation may keep the callback and
  // run it after the handler's reference to it is gone.
  return [reply](std::optional<FlutterError> error) {
    if (error) {
      reply(WrapError(*error));
      return;
    }
    // Success is a list with one null element, not an empty list.
    reply(EncodableValue(EncodableList{EncodableValue()}));
  };
}

// Element 0 of a message: the app name, or null after replying the error
// when it is null. Throws for a message of another shape. The name goes
// nowhere (these methods change nothing), so it may be any bytes.
const std::string* AppNameArg(const EncodableList& args, const Reply& reply) {
  const EncodableValue& encodable_app_name = flutter::ElementAt(args, 0);
  if (encodable_app_name.IsNull()) {
    reply(WrapError("app_name_arg unexpectedly null."));
    return nullptr;
  }
  // Points into the message, so it is valid only as long as the message is. An implementation that
  // answers later has to copy the name.
  return &flutter::Get<std::string>(encodable_app_name);
}

// The two setters: (app name, enabled).
using Setter = void (FirebaseAppHostApi::*)(const std::string&, bool,
                                            VoidResult);

// Serves both setters, since they share a signature; the call through the member pointer is still
// virtual and reaches the derived class.
void HandleSetter(FirebaseAppHostApi* api, Setter setter,
                  const EncodableValue& message, const Reply& reply) {
  internal::RunGuarded(reply, [&] {
    const auto& args = flutter::Get<EncodableList>(message);
    const std::string* app_name_arg = AppNameArg(args, reply);
    // AppNameArg has already replied in this case, so going on would answer the message twice.
    if (app_name_arg == nullptr) return;
    // Reached only with a valid name: a message of two nulls gets just the app name error, and a
    // list holding only a name throws here.
    const EncodableValue& encodable_enabled = flutter::ElementAt(args, 1);
    if (encodable_enabled.IsNull()) {
      reply(WrapError("enabled_arg unexpectedly null."));
      return;
    }
    // Only a real bool passes; an integer 1 throws instead of being converted.
    bool enabled_arg = flutter::Get<bool>(encodable_enabled);
    (api->*setter)(*app_name_arg, enabled_arg, ReplyVoid(reply));
  });
}

void HandleDelete(FirebaseAppHostApi* api, const EncodableValue& message,
                  const Reply& reply) {
  internal::RunGuarded(reply, [&] {
    const auto& args = flutter::Get<EncodableList>(message);
    const std::string* app_name_arg = AppNameArg(args, reply);
    if (app_name_arg == nullptr) return;
    api->Delete(*app_name_arg, ReplyVoid(reply));
  });
}

}  // namespace

const flutter::StandardMessageCodec& FirebaseAppHostApi::GetCodec() {
  // The qualification matters: a plain GetCodec() would find this member function and recurse
  // without end.
  return firebase_core_windows::GetCodec();
}

void FirebaseAppHostApi::SetUp(flutter::BinaryMessenger* binary_messenger,
                               FirebaseAppHostApi* api) {
  // A null api still passes the full list, which then tells which channels to clear; the lambdas
  // hold that null pointer and must not run.
  internal::SetChannelHandlers(
      binary_messenger, api != nullptr,
      {{kSetAutomaticDataCollectionEnabledChannel,
        [api](const EncodableValue& message, const Reply& reply) {
          HandleSetter(api,
                       &FirebaseAppHostApi::SetAutomaticDataCollectionEnabled,
                       message, reply);
        }},
       {kSetAutomaticResourceManagementEnabledChannel,
        [api](const EncodableValue& message, const Reply& reply) {
          HandleSetter(
              api, &FirebaseAppHostApi::SetAutomaticResourceManagementEnabled,
              message, reply);
        }},
       {kDeleteChannel,
        [api](const EncodableValue& message, const Reply& reply) {
          HandleDelete(api, message, reply);
        }}});
}

}  // namespace firebase_core_windows
