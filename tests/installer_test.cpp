// The Windows installer that scripts/package.sh makes, installed, upgraded
// and removed for real with the system's msiexec, in the throw-away Wine
// prefix the test runs in (scripts/package_test.sh starts it):
//
//   QUILLET_MSI           the package under test
//   QUILLET_MSI_VERSION   its version ("1.0.0+1")
//   QUILLET_NEXT_MSI      a package of a higher version of the same product
//   QUILLET_NEXT_MSI_VERSION
//
// Nothing here looks inside the packages: what counts is what a user's
// machine holds after each step (files, the Start menu shortcut, the entry
// in the list of installed programs, registry values) and that the program
// runs from where it was installed.
#include <windows.h>

#include <msi.h>
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cwctype>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "base/testing/files.h"
#include "base/win/unique_resource.h"
#include "firebase_core/core_firebase_options.h"
#include "tests/testing/channel_values.h"
#include "tests/testing/script_run.h"

namespace quillet {
namespace testing {
namespace {

using quillet::testing::LocalAppDataPath;
using quillet::testing::PathExists;
using quillet::testing::ReadFileBytes;
using quillet::testing::ScopedTempDir;
using quillet::testing::WriteFileBytes;

constexpr wchar_t kProductName[] = L"Quillet";

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// "1.0.0+1" as Windows Installer writes it: "1.0.0.1".
std::string InstallerVersion(const std::string& version) {
  return std::regex_replace(version, std::regex("\\+"), ".");
}

std::filesystem::path InstallFolder() {
  return LocalAppDataPath() / "Programs" / "Quillet";
}

std::filesystem::path KnownFolder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  const HRESULT result = SHGetKnownFolderPath(id, 0, nullptr, &path);
  std::filesystem::path folder;
  if (SUCCEEDED(result)) folder = path;
  CoTaskMemFree(path);
  return folder;
}

std::filesystem::path ShortcutPath() {
  return KnownFolder(FOLDERID_Programs) / "Quillet.lnk";
}

std::filesystem::path HeartbeatFolder() {
  return LocalAppDataPath() / "firebase-heartbeat";
}

// A folder's path as one text to compare: no trailing separator, and in
// lower case, as Windows names compare.
std::wstring FolderName(const std::filesystem::path& folder) {
  std::wstring name = folder.lexically_normal().wstring();
  while (!name.empty() && (name.back() == L'\\' || name.back() == L'/')) {
    name.pop_back();
  }
  for (wchar_t& c : name) c = static_cast<wchar_t>(towlower(c));
  return name;
}

// msiexec with `arguments`, quietly; its exit code, or -1 when it could not
// be run.
long RunMsiexec(const std::vector<std::wstring>& arguments) {
  wchar_t system[MAX_PATH];
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return -1;
  quillet::testing::ProcessOptions options;
  options.executable = std::filesystem::path(system) / "msiexec.exe";
  options.arguments = arguments;
  const quillet::testing::ProcessResult result = RunProcess(options);
  if (!result.started || !result.exited) {
    ADD_FAILURE() << "msiexec did not run to its end: "
                  << (result.started ? "no exit within the time-out"
                                     : result.start_error);
    return -1;
  }
  return static_cast<long>(result.exit_code);
}

long Install(const std::filesystem::path& package) {
  return RunMsiexec({L"/i", package.wstring(), L"/qn"});
}

// The product code of the installed Quillet, or nothing.
std::optional<std::wstring> InstalledProduct() {
  wchar_t code[39];
  for (DWORD i = 0; MsiEnumProductsW(i, code) == ERROR_SUCCESS; ++i) {
    wchar_t name[256];
    DWORD size = 256;
    if (MsiGetProductInfoW(code, INSTALLPROPERTY_INSTALLEDPRODUCTNAME, name,
                           &size) == ERROR_SUCCESS &&
        std::wstring(name) == kProductName) {
      return std::wstring(code);
    }
  }
  return std::nullopt;
}

std::wstring ProductInfo(const std::wstring& product, const wchar_t* property) {
  wchar_t value[MAX_PATH * 2];
  DWORD size = MAX_PATH * 2;
  if (MsiGetProductInfoW(product.c_str(), property, value, &size) !=
      ERROR_SUCCESS) {
    return std::wstring();
  }
  return std::wstring(value, size);
}

// Where the shortcut at `shortcut` points, or an empty path.
std::filesystem::path ShortcutTarget(const std::filesystem::path& shortcut) {
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IShellLinkW,
                              reinterpret_cast<void**>(&link)))) {
    return std::filesystem::path();
  }
  std::filesystem::path target;
  IPersistFile* file = nullptr;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile,
                                     reinterpret_cast<void**>(&file)))) {
    wchar_t path[MAX_PATH] = L"";
    if (SUCCEEDED(file->Load(shortcut.c_str(), STGM_READ)) &&
        SUCCEEDED(link->GetPath(path, MAX_PATH, nullptr, 0))) {
      target = path;
    }
    file->Release();
  }
  link->Release();
  return target;
}

// The "FileVersion" text of the executable at `path`.
std::string FileVersion(const std::filesystem::path& path) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  if (size == 0) return std::string();
  std::vector<char> info(size);
  if (!GetFileVersionInfoW(path.c_str(), 0, size, info.data())) {
    return std::string();
  }
  wchar_t* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(info.data(), L"\\StringFileInfo\\040904e4\\FileVersion",
                      reinterpret_cast<void**>(&value), &length)) {
    return std::string();
  }
  return quillet::testing::PathToUtf8(std::filesystem::path(value));
}

bool RegistryKeyExists(const wchar_t* key) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &opened) !=
      ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(opened);
  return true;
}

// Every trace of an installation: nothing may be left of any after an
// uninstall or a refused install.
void ExpectNothingInstalled() {
  EXPECT_FALSE(PathExists(InstallFolder()));
  EXPECT_FALSE(PathExists(ShortcutPath()));
  EXPECT_FALSE(InstalledProduct().has_value());
  EXPECT_FALSE(RegistryKeyExists(L"Software\\Quillet"));
}

class InstallerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    package_ = Environment("QUILLET_MSI");
    version_ = Environment("QUILLET_MSI_VERSION");
    next_package_ = Environment("QUILLET_NEXT_MSI");
    next_version_ = Environment("QUILLET_NEXT_MSI_VERSION");
    ASSERT_TRUE(PathExists(package_)) << "QUILLET_MSI: " << package_;
    ASSERT_TRUE(PathExists(next_package_)) << "QUILLET_NEXT_MSI";
    ASSERT_FALSE(version_.empty());
    ASSERT_FALSE(next_version_.empty());
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  }
  void TearDown() override { CoUninitialize(); }

  std::filesystem::path package_;
  std::string version_;
  std::filesystem::path next_package_;
  std::string next_version_;
};

TEST_F(InstallerTest, ADamagedPackageIsRefusedAndLeavesNothingBehind) {
  const std::string whole = ReadFileBytes(package_).value_or(std::string());
  ASSERT_GT(whole.size(), 4096u);
  ScopedTempDir folder;
  const struct {
    const char* name;
    std::string bytes;
  } damaged[] = {
      {"truncated to half", whole.substr(0, whole.size() / 2)},
      {"truncated to its header", whole.substr(0, 512)},
      {"not an installer", "Quillet\r\n"},
  };
  for (const auto& d : damaged) {
    SCOPED_TRACE(d.name);
    const std::filesystem::path path = folder.path() / "damaged.msi";
    ASSERT_TRUE(WriteFileBytes(path, d.bytes));
    EXPECT_NE(Install(path), 0);
    ExpectNothingInstalled();
  }
}

// One machine's life with the product: install, run, upgrade, a refused
// downgrade, uninstall. The user's heartbeat file outlives all of it.
TEST_F(InstallerTest, InstallsRunsUpgradesAndUninstallsKeepingTheUsersData) {
  ASSERT_FALSE(InstalledProduct().has_value()) << "a fresh machine";

  // Installed silently, for this user, without a prompt.
  ASSERT_EQ(Install(package_), 0);
  const std::filesystem::path executable = InstallFolder() / "Quillet.exe";
  for (const char* file :
       {"Quillet.exe", "flutter_windows.dll", "connectivity_plus_plugin.dll",
        "volume_controller_plugin.dll", "data/app.so", "data/icudtl.dat",
        "data/flutter_assets/AssetManifest.json"}) {
    EXPECT_TRUE(PathExists(InstallFolder() / file)) << file;
  }
  EXPECT_EQ(FileVersion(executable), version_);

  // The Start menu shortcut and the installed programs' entry point at it.
  ASSERT_TRUE(PathExists(ShortcutPath()));
  EXPECT_TRUE(
      std::filesystem::equivalent(ShortcutTarget(ShortcutPath()), executable));
  const std::optional<std::wstring> product = InstalledProduct();
  ASSERT_TRUE(product.has_value());
  EXPECT_EQ(ProductInfo(*product, INSTALLPROPERTY_VERSIONSTRING),
            std::filesystem::path(InstallerVersion(version_)).wstring());
  EXPECT_EQ(ProductInfo(*product, INSTALLPROPERTY_PUBLISHER), L"Quillet");
  const std::filesystem::path location =
      ProductInfo(*product, INSTALLPROPERTY_INSTALLLOCATION);
  ASSERT_FALSE(location.empty());
  EXPECT_EQ(FolderName(location), FolderName(InstallFolder()));
  const std::filesystem::path icon =
      ProductInfo(*product, INSTALLPROPERTY_PRODUCTICON);
  EXPECT_TRUE(!icon.empty() && PathExists(icon)) << icon.string();

  // The installed program runs from its folder and answers the channels;
  // the app it creates gets the user's heartbeat file.
  ChannelScript script;
  script.Send(kInitializeAppChannel,
              flutter::EncodableValue(flutter::EncodableList{
                  flutter::EncodableValue("installed"),
                  OptionsValue(firebase_core_windows::CoreFirebaseOptions(
                      "installed-key", "1:1:android:1", "1", "installed"))}));
  script.Sleep(1000);
  ScopedTempDir work;
  const ScriptRun run = RunScript(script, work.path(), {}, executable);
  ASSERT_TRUE(run.process.started) << run.process.start_error;
  EXPECT_EQ(run.process.exit_code, 0u) << run.process.standard_error;
  ASSERT_TRUE(run.replies_read) << run.replies_error;
  ASSERT_EQ(run.replies.size(), 1u);
  const flutter::EncodableValue reply = DecodePlain(run.replies[0].bytes);
  const auto* list = std::get_if<flutter::EncodableList>(&reply);
  EXPECT_TRUE(list != nullptr && list->size() == 1u) << "a success reply";
  const std::filesystem::path heartbeat =
      HeartbeatFolder() / "heartbeats-installed";
  ASSERT_TRUE(PathExists(heartbeat));
  const std::optional<std::string> heartbeat_bytes = ReadFileBytes(heartbeat);

  // A higher version replaces the files; the user's data stays.
  ASSERT_EQ(Install(next_package_), 0);
  EXPECT_EQ(FileVersion(executable), next_version_);
  const std::optional<std::wstring> next_product = InstalledProduct();
  ASSERT_TRUE(next_product.has_value());
  EXPECT_NE(*next_product, *product);
  EXPECT_EQ(ProductInfo(*next_product, INSTALLPROPERTY_VERSIONSTRING),
            std::filesystem::path(InstallerVersion(next_version_)).wstring());
  EXPECT_EQ(ReadFileBytes(heartbeat), heartbeat_bytes);

  // The older version is refused over the newer one, which stays.
  EXPECT_NE(Install(package_), 0);
  EXPECT_EQ(FileVersion(executable), next_version_);
  EXPECT_EQ(InstalledProduct(), next_product);

  // Uninstalled, nothing of the program remains; the user's data does.
  ASSERT_EQ(RunMsiexec({L"/x", *next_product, L"/qn"}), 0);
  ExpectNothingInstalled();
  EXPECT_EQ(ReadFileBytes(heartbeat), heartbeat_bytes);
}

}  // namespace
}  // namespace testing
}  // namespace quillet
