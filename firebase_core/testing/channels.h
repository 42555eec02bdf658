// The six firebase_core channels as the tests send on them: their order and
// their wire names. The names are written out here on purpose, apart from
// the product's own list (firebase_core/channel_names.h), so that a wrong
// name there fails the tests instead of moving with them. Every test, the
// fuzz targets and their seed maker take the names from here.
#ifndef QUILLET_FIREBASE_CORE_TESTING_CHANNELS_H_
#define QUILLET_FIREBASE_CORE_TESTING_CHANNELS_H_

#include <cstddef>

namespace quillet {
namespace testing {

// The channels in the order of the two host interfaces' methods. The fuzz
// targets' selector byte numbers them this way, in committed seeds too:
// keep the order.
enum class Channel {
  kInitializeApp,
  kInitializeCore,
  kOptionsFromResource,
  kSetDataCollection,
  kSetResourceManagement,
  kDelete,
};
constexpr size_t kChannelCount = 6;

#define QUILLET_TEST_CHANNEL(api, method) \
  "dev.flutter.pigeon.firebase_core_platform_interface." api "." method

constexpr char kInitializeAppChannel[] =
    QUILLET_TEST_CHANNEL("FirebaseCoreHostApi", "initializeApp");
constexpr char kInitializeCoreChannel[] =
    QUILLET_TEST_CHANNEL("FirebaseCoreHostApi", "initializeCore");
constexpr char kOptionsFromResourceChannel[] =
    QUILLET_TEST_CHANNEL("FirebaseCoreHostApi", "optionsFromResource");
constexpr char kSetDataCollectionChannel[] = QUILLET_TEST_CHANNEL(
    "FirebaseAppHostApi", "setAutomaticDataCollectionEnabled");
constexpr char kSetResourceManagementChannel[] = QUILLET_TEST_CHANNEL(
    "FirebaseAppHostApi", "setAutomaticResourceManagementEnabled");
constexpr char kDeleteChannel[] =
    QUILLET_TEST_CHANNEL("FirebaseAppHostApi", "delete");

#undef QUILLET_TEST_CHANNEL

// The wire name of `channel`.
constexpr const char* ChannelName(Channel channel) {
  constexpr const char* kNames[kChannelCount] = {
      kInitializeAppChannel,         kInitializeCoreChannel,
      kOptionsFromResourceChannel,   kSetDataCollectionChannel,
      kSetResourceManagementChannel, kDeleteChannel,
  };
  return kNames[static_cast<size_t>(channel)];
}

}  // namespace testing
}  // namespace quillet

#endif  // QUILLET_FIREBASE_CORE_TESTING_CHANNELS_H_
