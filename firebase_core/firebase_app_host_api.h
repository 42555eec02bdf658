// The host side of the per-app calls: three channels from the Dart side of
// firebase_core, each bound to one method of FirebaseAppHostApi. Each method
// answers with an optional FlutterError: empty means success, which the
// handler replies as a one-element list holding null.
//
// SetUp, handlers, threads and errors as for FirebaseCoreHostApi.
#ifndef QUILLET_FIREBASE_CORE_FIREBASE_APP_HOST_API_H_
#define QUILLET_FIREBASE_CORE_FIREBASE_APP_HOST_API_H_

#include <functional>
#include <optional>
#include <string>

#include "embedding/wrapper/binary_messenger.h"
#include "embedding/wrapper/standard_message_codec.h"
#include "firebase_core/flutter_error.h"

namespace firebase_core_windows {

class FirebaseAppHostApi {
 public:
  FirebaseAppHostApi(const FirebaseAppHostApi&) = delete;
  FirebaseAppHostApi& operator=(const FirebaseAppHostApi&) = delete;
  virtual ~FirebaseAppHostApi() = default;

  virtual void SetAutomaticDataCollectionEnabled(
      const std::string& app_name, bool enabled,
      std::function<void(std::optional<FlutterError> reply)> result) = 0;
  virtual void SetAutomaticResourceManagementEnabled(
      const std::string& app_name, bool enabled,
      std::function<void(std::optional<FlutterError> reply)> result) = 0;
  virtual void Delete(
      const std::string& app_name,
      std::function<void(std::optional<FlutterError> reply)> result) = 0;

  // The codec of the three channels (the same as GetCodec()).
  static const flutter::StandardMessageCodec& GetCodec();

  // Installs the handlers of "setAutomaticDataCollectionEnabled",
  // "setAutomaticResourceManagementEnabled" and "delete", in that order, on
  // `binary_messenger`, replacing those installed before under the same
  // names. The handlers keep `api` as a raw pointer: the caller keeps it
  // alive while they are installed. A null `api` removes the three handlers.
  static void SetUp(flutter::BinaryMessenger* binary_messenger,
                    FirebaseAppHostApi* api);

 protected:
  FirebaseAppHostApi() = default;
};

}  // namespace firebase_core_windows

#endif  // QUILLET_FIREBASE_CORE_FIREBASE_APP_HOST_API_H_
