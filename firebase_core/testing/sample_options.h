// Options records shared by the channel tests, the end-to-end test and the
// fuzz seeds, so that every one of them sends the same values.
#ifndef QUILLET_FIREBASE_CORE_TESTING_SAMPLE_OPTIONS_H_
#define QUILLET_FIREBASE_CORE_TESTING_SAMPLE_OPTIONS_H_

#include "firebase_core/core_firebase_options.h"

namespace quillet {
namespace testing {

// Options ("k", "i", "s", "p") with every optional field absent.
firebase_core_windows::CoreFirebaseOptions BareOptions();
// BareOptions() as the codec writes it.
extern const char kBareOptionsHex[];

// Options with every field set, each to a short text of its own.
firebase_core_windows::CoreFirebaseOptions FullOptions();

// Options with every value the host takes, and one (option 4) it only
// carries: what the end-to-end channel test sends.
firebase_core_windows::CoreFirebaseOptions SentOptions();

}  // namespace testing
}  // namespace quillet

#endif  // QUILLET_FIREBASE_CORE_TESTING_SAMPLE_OPTIONS_H_
