// Names of the six firebase_core platform channels, one per method of the
// two host interfaces. The Dart side sends on exactly these names.
#ifndef QUILLET_FIREBASE_CORE_CHANNEL_NAMES_H_
#define QUILLET_FIREBASE_CORE_CHANNEL_NAMES_H_

namespace firebase_core_windows {

#define QUILLET_FIREBASE_CORE_CHANNEL_PREFIX \
  "dev.flutter.pigeon.firebase_core_platform_interface."

constexpr char kInitializeAppChannel[] =
    QUILLET_FIREBASE_CORE_CHANNEL_PREFIX "FirebaseCoreHostApi.initializeApp";
constexpr char kInitializeCoreChannel[] =
    QUILLET_FIREBASE_CORE_CHANNEL_PREFIX "FirebaseCoreHostApi.initializeCore";
constexpr char kOptionsFromResourceChannel[] =
    QUILLET_FIREBASE_CORE_CHANNEL_PREFIX
    "FirebaseCoreHostApi.optionsFromResource";
constexpr char kSetAutomaticDataCollectionEnabledChannel[] =
    QUILLET_FIREBASE_CORE_CHANNEL_PREFIX
    "FirebaseAppHostApi.setAutomaticDataCollectionEnabled";
constexpr char kSetAutomaticResourceManagementEnabledChannel[] =
    QUILLET_FIREBASE_CORE_CHANNEL_PREFIX
    "FirebaseAppHostApi.setAutomaticResourceManagementEnabled";
constexpr char kDeleteChannel[] =
    QUILLET_FIREBASE_CORE_CHANNEL_PREFIX "FirebaseAppHostApi.delete";

#undef QUILLET_FIREBASE_CORE_CHANNEL_PREFIX

}  // namespace firebase_core_windows

#endif  // QUILLET_FIREBASE_CORE_CHANNEL_NAMES_H_
