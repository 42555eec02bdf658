// The reply envelope of the firebase_core channels, the guard around every
// channel handler, and the installation of a host interface's handlers.
//
// Success is a one-element list holding the value (null for methods without
// one). An error is a three-element list: code, message, details. Errors
// found by a handler itself (a missing argument, a standard exception) have
// the handler's text as code, "Error" as message and null details.
#ifndef QUILLET_FIREBASE_CORE_HOST_API_REPLY_H_
#define QUILLET_FIREBASE_CORE_HOST_API_REPLY_H_

#include <exception>
#include <initializer_list>
#include <string_view>

#include "embedding/wrapper/basic_message_channel.h"
#include "embedding/wrapper/binary_messenger.h"
#include "embedding/wrapper/encodable_value.h"
#include "firebase_core/flutter_error.h"

namespace firebase_core_windows {

// (text, "Error", null).
flutter::EncodableValue WrapError(std::string_view error_message);
// (code, message, details) of `error`.
flutter::EncodableValue WrapError(const FlutterError& error);

namespace internal {

// The text an error reply carries for `error`. Wrong-alternative and
// wrong-record failures carry the fixed texts "bad variant access" and
// "Bad any_cast" whatever the standard library's wording; other exceptions
// carry their own text.
const char* ExceptionText(const std::exception& error);

// Runs a handler's `body`; a standard exception escaping it is answered
// through `reply` as WrapError of its text, so none leaves the handler.
template <typename Body>
void RunGuarded(const flutter::MessageReply<flutter::EncodableValue>& reply,
                Body&& body) {
  try {
    body();
  } catch (const std::exception& error) {
    reply(WrapError(ExceptionText(error)));
  }
}

// True when `text`, a string argument named `arg_name`, is well-formed
// UTF-8. Otherwise answers WrapError("<arg_name> is not valid UTF-8.")
// through `reply` and returns false: such text would reach the app core, its
// log lines and file names, and come back in replies the Dart side cannot
// decode.
bool CheckUtf8Arg(std::string_view text, const char* arg_name,
                  const flutter::MessageReply<flutter::EncodableValue>& reply);

// One channel of a host interface and the handler that serves it.
struct ChannelHandler {
  const char* channel;
  flutter::MessageHandler<flutter::EncodableValue> handler;
};

// Installs each handler on its channel of `messenger`, in the order given,
// with the channels' codec, replacing the handlers installed before under
// the same names. With `install` false the channels' handlers are removed
// instead.
void SetChannelHandlers(flutter::BinaryMessenger* messenger, bool install,
                        std::initializer_list<ChannelHandler> handlers);

}  // namespace internal
}  // namespace firebase_core_windows

#endif  // QUILLET_FIREBASE_CORE_HOST_API_REPLY_H_
