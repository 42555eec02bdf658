// Where Quillet takes libraries from: a library named like a system one
// (dwmapi.dll, shcore.dll) beside the executable, in the working folder or
// on PATH is never loaded; a plugin library missing from the bundle is not
// taken from the working folder or PATH; and the application's dependencies
// are not looked for in the working folder. The planted library
// (planted_library.dll, built beside this test) leaves "<its path>.loaded"
// beside itself when loaded.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/testing/files.h"
#include "tests/testing/channel_values.h"
#include "tests/testing/quillet_process.h"
#include "tests/testing/script_run.h"

namespace quillet {
namespace testing {
namespace {

constexpr wchar_t kThemeKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kLightTheme[] = L"AppsUseLightTheme";

// The dark app theme for programs started in the scope, so that Quillet
// sets its frame's DWM attribute; the value is removed again at the end.
class ScopedDarkTheme {
 public:
  ScopedDarkTheme() {
    const DWORD dark = 0;
    set_ = RegSetKeyValueW(HKEY_CURRENT_USER, kThemeKey, kLightTheme, REG_DWORD,
                           &dark, sizeof(dark)) == ERROR_SUCCESS;
  }
  ~ScopedDarkTheme() {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kThemeKey, kLightTheme);
  }
  ScopedDarkTheme(const ScopedDarkTheme&) = delete;
  ScopedDarkTheme& operator=(const ScopedDarkTheme&) = delete;

  bool set() const { return set_; }

 private:
  bool set_ = false;
};

// A copy of the bundle in `folder`: the executable, the libraries and the
// data folder.
void CopyBundle(const std::filesystem::path& folder) {
  std::filesystem::copy(BundleDirectory(), folder,
                        std::filesystem::copy_options::recursive);
}

std::filesystem::path PlantedLibrary() {
  return ExecutableDirectory() / "planted_library.dll";
}

// Copies the planted library into `folder` as `name`.
void Plant(const std::filesystem::path& folder, const wchar_t* name) {
  std::filesystem::copy_file(PlantedLibrary(), folder / name);
}

// The planted libraries in `folders` that were loaded.
std::vector<std::string> LoadedLibraries(
    const std::vector<std::filesystem::path>& folders) {
  std::vector<std::string> loaded;
  for (const std::filesystem::path& folder : folders) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.path().extension() == ".loaded") {
        loaded.push_back(quillet::testing::PathToUtf8(entry.path()));
      }
    }
  }
  return loaded;
}

// A copy of the bundle in <temp>/bundle, a working folder <temp>/work and a
// folder <temp>/on_path that the runs put first on PATH.
class LibrarySearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CopyBundle(bundle_);
    ASSERT_TRUE(quillet::testing::MakeFolder(work_));
    ASSERT_TRUE(quillet::testing::MakeFolder(on_path_));
  }

  // Makes `app` (beside this test) the bundle's application.
  void UseApplication(const wchar_t* app) {
    std::filesystem::copy_file(
        ExecutableDirectory() / app, bundle_ / "data" / "app.so",
        std::filesystem::copy_options::overwrite_existing);
  }

  // Runs the bundle's Quillet in the working folder, with `script` when
  // given (its replies in work/replies.txt).
  ProcessResult Run(const ChannelScript* script = nullptr) {
    ProcessOptions options = QuilletOptions(bundle_ / "Quillet.exe");
    options.working_directory = work_;
    if (script != nullptr) {
      EXPECT_TRUE(quillet::testing::WriteFileBytes(work_ / "script.txt",
                                                   script->text()));
      options.environment =
          ScriptEnvironment(work_ / "script.txt", work_ / "replies.txt");
    }
    options.environment.emplace_back(
        L"PATH", on_path_.wstring() + L";" + EnvironmentValue(L"PATH"));
    return RunProcess(options);
  }

  ScopedTempDir root_;
  const std::filesystem::path bundle_ = root_.path() / "bundle";
  const std::filesystem::path work_ = root_.path() / "work";
  const std::filesystem::path on_path_ = root_.path() / "on_path";
};

TEST_F(LibrarySearchTest, ASystemLibraryNamePlantedNearTheProgramIsNotLoaded) {
  // The dark theme makes Quillet set its frame's attribute through dwmapi;
  // the embedding asks shcore for the monitor's DPI. Wine takes both from
  // beside the executable when they are imported or loaded by name, and its
  // shell32 imports shcore.
  ScopedDarkTheme dark;
  ASSERT_TRUE(dark.set());
  for (const std::filesystem::path& folder : {bundle_, work_, on_path_}) {
    Plant(folder, L"dwmapi.dll");
    Plant(folder, L"shcore.dll");
  }

  // The program still runs: the engine answers with the plugins' registrars.
  ChannelScript script;
  script.Send("quillet/embedding", TextBytes("registrars"));
  const ProcessResult result = Run(&script);
  ASSERT_TRUE(result.started) << result.start_error;
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.exit_code, 0u) << result.standard_error;
  std::vector<ChannelReply> replies;
  std::string error;
  ASSERT_TRUE(
      ParseReplies(quillet::testing::ReadFileBytes(work_ / "replies.txt")
                       .value_or(std::string()),
                   &replies, &error))
      << error;
  ASSERT_EQ(replies.size(), 1u);
  const std::string registrars(replies[0].bytes.begin(),
                               replies[0].bytes.end());
  EXPECT_NE(registrars.find("FirebaseCorePluginCApi\n"), std::string::npos)
      << registrars;

  EXPECT_EQ(LoadedLibraries({bundle_, work_, on_path_}),
            std::vector<std::string>());
}

TEST_F(LibrarySearchTest,
       AMissingPluginLibraryIsNotTakenFromWorkingFolderOrPath) {
  // The planted library exports this plugin's registration function, so
  // the program would start with it.
  constexpr wchar_t kPlugin[] = L"url_launcher_windows_plugin.dll";
  ASSERT_TRUE(std::filesystem::remove(bundle_ / kPlugin));
  Plant(work_, kPlugin);
  Plant(on_path_, kPlugin);

  ChannelScript script;
  script.Send("quillet/embedding", TextBytes("registrars"));
  const ProcessResult result = Run(&script);
  ASSERT_TRUE(result.started) << result.start_error;
  EXPECT_TRUE(result.exited);
  // The loader ends the start: STATUS_DLL_NOT_FOUND (the wine command's
  // exit code, 53, is its low byte).
  constexpr DWORD kDllNotFound = 0xC0000135;
  EXPECT_EQ(result.exit_code, kDllNotFound) << result.standard_error;
  EXPECT_FALSE(std::filesystem::exists(work_ / "replies.txt"));
  EXPECT_EQ(LoadedLibraries({work_, on_path_}), std::vector<std::string>());
}

TEST_F(LibrarySearchTest,
       ALibraryLoadedByNameIsNotTakenFromWorkingFolderOrPath) {
  UseApplication(L"probing_app.dll");
  Plant(work_, L"planted_library.dll");
  Plant(on_path_, L"planted_library.dll");

  const ProcessResult result = Run();
  ASSERT_TRUE(result.started) << result.start_error;
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.exit_code, 0u) << result.standard_error;
  EXPECT_NE(result.standard_output.find("planted_library.dll not found"),
            std::string::npos)
      << result.standard_output;
  EXPECT_EQ(LoadedLibraries({work_, on_path_}), std::vector<std::string>());
}

TEST_F(LibrarySearchTest,
       TheApplicationsDependencyIsNotTakenFromTheWorkingFolder) {
  UseApplication(L"dependent_app.dll");
  Plant(work_, L"planted_library.dll");

  const ProcessResult result = Run();
  ASSERT_TRUE(result.started) << result.start_error;
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(LoadedLibraries({work_}), std::vector<std::string>());
  // Without its dependency the application cannot load: no engine.
  EXPECT_EQ(result.exit_code, 1u);
  EXPECT_NE(result.standard_error.find("cannot load the application"),
            std::string::npos)
      << result.standard_error;
}

}  // namespace
}  // namespace testing
}  // namespace quillet
