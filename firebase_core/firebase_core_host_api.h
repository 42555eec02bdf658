// The host side of app creation and listing: three channels from the Dart
// side of firebase_core, each bound to one method of FirebaseCoreHostApi.
//
// SetUp installs one handler per channel on a messenger. A handler decodes
// its message with GetCodec(), checks the arguments, calls the method, and
// answers through the method's `result` callback in the reply envelope of
// host_api_reply.h; a missing or malformed argument or a standard exception
// is answered with an error reply, and the channel goes on serving.
//
// Handlers run on the thread on which the messenger delivers messages (the
// window message loop's). The implementation owns each `result` callback
// once the call is made and calls it at most once, on any thread.
#ifndef QUILLET_FIREBASE_CORE_FIREBASE_CORE_HOST_API_H_
#define QUILLET_FIREBASE_CORE_FIREBASE_CORE_HOST_API_H_

#include <functional>
#include <string>

#include "embedding/wrapper/binary_messenger.h"
#include "embedding/wrapper/encodable_value.h"
#include "embedding/wrapper/standard_message_codec.h"
#include "firebase_core/core_firebase_options.h"
#include "firebase_core/core_initialize_response.h"
#include "firebase_core/flutter_error.h"

namespace firebase_core_windows {

class FirebaseCoreHostApi {
 public:
  FirebaseCoreHostApi(const FirebaseCoreHostApi&) = delete;
  FirebaseCoreHostApi& operator=(const FirebaseCoreHostApi&) = delete;
  virtual ~FirebaseCoreHostApi() = default;

  // Creates (or finds) the app `app_name` with `initialize_app_request`.
  virtual void InitializeApp(
      const std::string& app_name,
      const CoreFirebaseOptions& initialize_app_request,
      std::function<void(ErrorOr<CoreInitializeResponse> reply)> result) = 0;
  // The live apps, as a list of custom values holding responses.
  virtual void InitializeCore(
      std::function<void(ErrorOr<flutter::EncodableList> reply)> result) = 0;
  virtual void OptionsFromResource(
      std::function<void(ErrorOr<CoreFirebaseOptions> reply)> result) = 0;

  // The codec of the three channels (the same as GetCodec()).
  static const flutter::StandardMessageCodec& GetCodec();

  // Installs the handlers of "initializeApp", "initializeCore" and
  // "optionsFromResource", in that order, on `binary_messenger`, replacing
  // those installed before under the same names. The handlers keep `api` as
  // a raw pointer: the caller keeps it alive while they are installed. A
  // null `api` removes the three handlers.
  static void SetUp(flutter::BinaryMessenger* binary_messenger,
                    FirebaseCoreHostApi* api);

 protected:
  FirebaseCoreHostApi() = default;
};

}  // namespace firebase_core_windows

#endif  // QUILLET_FIREBASE_CORE_FIREBASE_CORE_HOST_API_H_
