/*
 * Turns three channel messages into calls on a FirebaseCoreHostApi and its results into replies.
 * SetUp pairs each channel name with a lambda that holds the raw `api` pointer and forwards to one
 * handler. A handler unpacks the arguments, if it has any, inside RunGuarded and passes the method
 * a callback. That callback sends either the error or the value wrapped in a one-element list, so
 * the reply may go out after the handler has returned.
 */
#include "firebase_core/firebase_core_host_api.h"

#include <string>
#include <utility>

#include "embedding/wrapper/basic_message_channel.h"
#include "firebase_core/channel_names.h"
#include "firebase_core/host_api_reply.h"
#include "firebase_core/pigeon_codec.h"

namespace firebase_core_windows {
namespace {

using flutter::EncodableList;
using flutter::EncodableValue;
using Reply = flutter::MessageReply<EncodableValue>;

// The success reply: a one-element list holding `value`.
EncodableValue WrapValue(EncodableValue value) {
  // Built with push_back because a braced list would copy `value`: the elements of an
  // initializer_list are const and cannot be moved from.
  EncodableList wrapped;
  wrapped.push_back(std::move(value));
  return EncodableValue(std::move(wrapped));
}

// Arguments are checked strictly in order and the first failure ends the call, so [null, null] is
// answered with the app name error alone.
void HandleInitializeApp(FirebaseCoreHostApi* api,
                         const EncodableValue& message, const Reply& reply) {
  internal::RunGuarded(reply, [&] {
    const auto& args = flutter::Get<EncodableList>(message);
    const EncodableValue& encodable_app_name = flutter::ElementAt(args, 0);
    if (encodable_app_name.IsNull()) {
      reply(WrapError("app_name_arg unexpectedly null."));
      return;
    }
    const auto& app_name_arg = flutter::Get<std::string>(encodable_app_name);
    // The name up to its first NUL becomes the app's name: it is kept,
    // logged, used in the heartbeat file's name and reported back, so it
    // must be UTF-8.
    if (!internal::CheckUtf8Arg(app_name_arg.c_str(), "app_name_arg", reply)) {
      return;
    }
    const EncodableValue& encodable_request = flutter::ElementAt(args, 1);
    if (encodable_request.IsNull()) {
      reply(WrapError("initialize_app_request_arg unexpectedly null."));
      return;
    }
    const auto& initialize_app_request_arg =
        flutter::AnyCast<CoreFirebaseOptions>(
            flutter::Get<flutter::CustomEncodableValue>(encodable_request));
    // The name goes over whole, including any bytes after its first NUL, which the check above did
    // not see. Both arguments are passed by reference, so an implementation that answers later
    // needs its own copies. `reply` is captured by value because the callback can outlive this
    // handler's frame.
    api->InitializeApp(app_name_arg, initialize_app_request_arg,
                       [reply](ErrorOr<CoreInitializeResponse> output) {
                         if (output.has_error()) {
                           reply(WrapError(output.error()));
                           return;
                         }
                         reply(WrapValue(flutter::CustomEncodableValue(
                             std::move(output.value()))));
                       });
  });
}

// The message carries no arguments and is not looked at.
void HandleInitializeCore(FirebaseCoreHostApi* api, const Reply& reply) {
  internal::RunGuarded(reply, [&] {
    api->InitializeCore([reply](ErrorOr<EncodableList> output) {
      if (output.has_error()) {
        reply(WrapError(output.error()));
        return;
      }
      // The app list becomes the single element of the envelope: two apps reply as [[a, b]], none
      // as [[]].
      reply(WrapValue(EncodableValue(std::move(output.value()))));
    });
  });
}

// The message carries no arguments and is not looked at.
void HandleOptionsFromResource(FirebaseCoreHostApi* api, const Reply& reply) {
  internal::RunGuarded(reply, [&] {
    api->OptionsFromResource([reply](ErrorOr<CoreFirebaseOptions> output) {
      if (output.has_error()) {
        reply(WrapError(output.error()));
        return;
      }
      reply(
          WrapValue(flutter::CustomEncodableValue(std::move(output.value()))));
    });
  });
}

}  // namespace

const flutter::StandardMessageCodec& FirebaseCoreHostApi::GetCodec() {
  // The namespace qualification is required: a bare GetCodec() would name this member and recurse
  // without end.
  return firebase_core_windows::GetCodec();
}

void FirebaseCoreHostApi::SetUp(flutter::BinaryMessenger* binary_messenger,
                                FirebaseCoreHostApi* api) {
  // The lambdas are built even when `api` is null and the handlers do not test it, so the flag is
  // what keeps a null pointer from being called.
  internal::SetChannelHandlers(
      binary_messenger, api != nullptr,
      {{kInitializeAppChannel,
        [api](const EncodableValue& message, const Reply& reply) {
          HandleInitializeApp(api, message, reply);
        }},
       {kInitializeCoreChannel,
        [api](const EncodableValue&, const Reply& reply) {
          HandleInitializeCore(api, reply);
        }},
       {kOptionsFromResourceChannel,
        [api](const EncodableValue&, const Reply& reply) {
          HandleOptionsFromResource(api, reply);
        }}});
}

}  // namespace firebase_core_windows
