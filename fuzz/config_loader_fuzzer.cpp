// Fuzz target: the configuration loader. The input is the text of a
// configuration file (google-services.json). Properties:
//
// - AppOptions::LoadFromJsonConfig returns the record it was given or null,
//   logging why; the sanitizers watch the JSON parser, the verifier and the
//   copying of the fields.
// - The same bytes read from a file (LoadOptionsFromFile, the path the app
//   core takes) give the same outcome and the same fields (checked for
//   inputs whose length is a multiple of 4).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_options.h"
#include "app/config_file.h"
#include "base/testing/files.h"
#include "fuzz/fuzz_support.h"

namespace {

using firebase::AppOptions;
using quillet::fuzz::Fail;

// Both loads start from the same filled record, so that the fields a
// configuration leaves alone are compared too.
AppOptions Prefilled() {
  AppOptions options;
  options.package_name = "prefilled.package";
  options.api_key = "prefilled-key";
  options.app_id = "prefilled-app";
  options.database_url = "https://prefilled";
  options.tracking_id = "prefilled-tracking";
  options.messaging_sender_id = "prefilled-sender";
  options.storage_bucket = "prefilled-bucket";
  options.project_id = "prefilled-project";
  return options;
}

// The record's fields, for checks over all of them.
std::vector<const std::string*> Fields(const AppOptions& o) {
  return {&o.package_name,   &o.api_key,     &o.app_id,
          &o.database_url,   &o.tracking_id, &o.messaging_sender_id,
          &o.storage_bucket, &o.project_id};
}

bool SameOptions(const AppOptions& a, const AppOptions& b) {
  const std::vector<const std::string*> a_fields = Fields(a);
  const std::vector<const std::string*> b_fields = Fields(b);
  for (size_t i = 0; i < a_fields.size(); ++i) {
    if (*a_fields[i] != *b_fields[i]) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  quillet::fuzz::PrepareFuzzProcess(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  AppOptions options = Prefilled();
  const AppOptions* loaded =
      AppOptions::LoadFromJsonConfig(text.c_str(), &options);
  if (loaded != nullptr && loaded != &options) {
    Fail("LoadFromJsonConfig returned another record");
  }

  // The file doubles the time of a run: a quarter of the inputs take it,
  // chosen by length so that a rerun of an input does the same.
  if (size % 4 != 0 || size > firebase::kMaxConfigFileBytes) return 0;
  const std::filesystem::path path =
      quillet::fuzz::FuzzFolder() / "config.json";
  if (!quillet::testing::WriteFileBytes(path, text)) {
    Fail("cannot write " + quillet::testing::PathToUtf8(path));
  }
  AppOptions from_file = Prefilled();
  const bool file_loaded = firebase::LoadOptionsFromFile(
      quillet::testing::PathToUtf8(path).c_str(), &from_file);
  if (file_loaded != (loaded != nullptr)) {
    Fail("the file and the text of the same bytes load differently");
  }
  // After a failure either record may hold values written before the
  // failure was found; both loads found it at the same point.
  if (!SameOptions(options, from_file)) {
    Fail("the file and the text of the same bytes give different options");
  }
  return 0;
}
