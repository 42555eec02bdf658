// The configuration file format of a Firebase project for Android apps
// ("google-services.json"), as the app core reads it.
//
// Internal to the app core. The format lives in one flatbuffers schema,
// app/google_services.fbs (namespace firebase.fbs, root GoogleServices). The
// build embeds its text as kGoogleServicesSchema, which the JSON parser reads
// at run time to turn a configuration file into a flatbuffers buffer, and
// flatc generates the table readers of that buffer from the same file
// (google_services_generated.h), so the two cannot drift apart.
//
// A buffer must pass VerifyGoogleServicesBuffer before any reader touches
// it: the verifier checks every table, vector and string reachable from the
// root against the buffer's bounds. Stateless; any thread may call these.
#ifndef QUILLET_APP_GOOGLE_SERVICES_H_
#define QUILLET_APP_GOOGLE_SERVICES_H_

#include <cstddef>
#include <cstdint>

#include "app/google_services_generated.h"
#include "flatbuffers/flatbuffers.h"

namespace firebase {
namespace fbs {

// The text of google_services.fbs, byte for byte, NUL-terminated.
extern const char kGoogleServicesSchema[];

// Checks that `size` bytes at `data` hold a GoogleServices root with every
// reachable table, vector and string inside the buffer, at the verifier's
// default limits (nesting depth 64, 1000000 tables, alignment checked).
inline bool VerifyGoogleServicesBuffer(const uint8_t* data, size_t size) {
  flatbuffers::Verifier verifier(data, size);
  return VerifyGoogleServicesBuffer(verifier);
}

}  // namespace fbs
}  // namespace firebase

#endif  // QUILLET_APP_GOOGLE_SERVICES_H_
