/*
 * Builds the fixed options records and the hex text of the bare one. Each call returns a new
 * record, so a test may change what it gets.
 */
#include "firebase_core/testing/sample_options.h"

namespace quillet {
namespace testing {

// Fourteen elements: four strings of length one, then ten nulls. It must change together with
// BareOptions().
const char kBareOptionsHex[] =
    "81 0c 0e 07 01 6b 07 01 69 07 01 73 07 01 70"
    " 00 00 00 00 00 00 00 00 00 00";

firebase_core_windows::CoreFirebaseOptions BareOptions() {
  return {"k", "i", "s", "p"};
}

firebase_core_windows::CoreFirebaseOptions FullOptions() {
  firebase_core_windows::CoreFirebaseOptions options("api", "app", "sender",
                                                     "project");
  // Each text differs from the others, so a swapped field shows up in a comparison.
  options.set_option_4("o4");
  options.set_database_url("https://db");
  options.set_storage_bucket("bucket");
  options.set_option_7("o7");
  options.set_tracking_id("track");
  options.set_option_9("o9");
  options.set_option_10("o10");
  options.set_option_11("o11");
  options.set_option_12("o12");
  options.set_option_13("o13");
  return options;
}

firebase_core_windows::CoreFirebaseOptions SentOptions() {
  firebase_core_windows::CoreFirebaseOptions options(
      "AIzaE2eChannelsKey", "1:1000:windows:e2e", "1000",
      "e2e-channels-project");
  // Options 7 and 9 to 13 stay absent.
  options.set_option_4("e2e-channels.firebaseapp.com");
  options.set_database_url("https://e2e-channels.firebaseio.com");
  options.set_storage_bucket("e2e-channels.appspot.com");
  options.set_tracking_id("UA-1000-1");
  return options;
}

}  // namespace testing
}  // namespace quillet
