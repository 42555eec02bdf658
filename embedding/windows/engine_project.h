// The description of the project an engine runs: where the application's
// assets, ICU data and library are, which entry point to run and the
// arguments it gets. A plain value; the host builds one and copies it.
#ifndef QUILLET_EMBEDDING_WINDOWS_ENGINE_PROJECT_H_
#define QUILLET_EMBEDDING_WINDOWS_ENGINE_PROJECT_H_

#include <cstdint>
#include <string>
#include <vector>

namespace flutter {

struct EngineProject {
  // The three paths under `base`: base\flutter_assets, base\icudtl.dat and
  // base\app.so. Relative paths are resolved by the engine against the
  // executable's folder.
  explicit EngineProject(const std::wstring& base)
      : assets_path(base + L"\\flutter_assets"),
        icu_data_path(base + L"\\icudtl.dat"),
        aot_library_path(base + L"\\app.so") {}

  std::wstring assets_path;
  std::wstring icu_data_path;
  std::wstring aot_library_path;
  // Entry point in the application; empty for the default.
  std::string dart_entrypoint;
  // Arguments for the entry point, UTF-8, in order.
  std::vector<std::string> dart_entrypoint_arguments;
  // Engine settings handed on unchanged; 0 each.
  int32_t gpu_preference = 0;
  int32_t ui_thread_policy = 0;
  int32_t reserved = 0;
};

}  // namespace flutter

#endif  // QUILLET_EMBEDDING_WINDOWS_ENGINE_PROJECT_H_
