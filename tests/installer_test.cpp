// The Windows installer that scripts/package.sh makes, installed, repaired,
// upgraded and removed for real with the system's msiexec, in the
// throw-away Wine prefix each test runs in (scripts/package_test.sh starts
// every test in a prefix of its own):
//
//   QUILLET_MSI           the package under test
//   QUILLET_MSI_VERSION   its version ("1.0.0+1")
//   QUILLET_BUMP_MSI      the same version one build later ("1.0.0+2")
//   QUILLET_BUMP_MSI_VERSION
//   QUILLET_NEXT_MSI      a package of a higher patch version
//   QUILLET_NEXT_MSI_VERSION
//   QUILLET_SIGNED        "1" when the packages and their binaries are
//                         signed (the trust test runs then)
//
// What counts is what a user's machine holds after each step (files,
// folders, the Start menu shortcut, the entries in the list of installed
// programs, registry values) and that the program runs from where it was
// installed. One test reads the package's tables instead, for what Wine
// does whatever the package says (it removes the empty folders).
#include <windows.h>

#include <msi.h>
#include <msiquery.h>
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <softpub.h>
#include <wintrust.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cwctype>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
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

constexpr wchar_t kProductName[] = L"Quillet";

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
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

// The products named Quillet that Windows Installer knows.
std::vector<std::wstring> InstalledProducts() {
  std::vector<std::wstring> products;
  wchar_t code[39];
  for (DWORD i = 0; MsiEnumProductsW(i, code) == ERROR_SUCCESS; ++i) {
    wchar_t name[256];
    DWORD size = 256;
    if (MsiGetProductInfoW(code, INSTALLPROPERTY_INSTALLEDPRODUCTNAME, name,
                           &size) == ERROR_SUCCESS &&
        std::wstring(name) == kProductName) {
      products.push_back(code);
    }
  }
  return products;
}

// The product code of the installed Quillet, or nothing.
std::optional<std::wstring> InstalledProduct() {
  const std::vector<std::wstring> products = InstalledProducts();
  if (products.empty()) return std::nullopt;
  return products.front();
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

// The per-user Programs folder, which the package makes when it is missing.
std::filesystem::path ProgramsFolder() {
  return LocalAppDataPath() / "Programs";
}

// Every trace of an installation in `folder`: nothing may be left of any
// after an uninstall or a refused install. The Programs folder did not
// exist before (a fresh prefix): the package made it and removes it again.
void ExpectNothingInstalled(
    const std::filesystem::path& folder = InstallFolder()) {
  EXPECT_FALSE(PathExists(folder)) << PathToUtf8(folder);
  EXPECT_FALSE(PathExists(ProgramsFolder()));
  EXPECT_FALSE(PathExists(ShortcutPath()));
  EXPECT_FALSE(InstalledProduct().has_value());
  EXPECT_FALSE(RegistryKeyExists(L"Software\\Quillet"));
}

// The entries named Quillet in the list of installed programs, per user and
// per machine (Wine keeps a per-user package's entry per machine).
int InstalledProgramsEntries() {
  int entries = 0;
  for (const HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    HKEY list = nullptr;
    if (RegOpenKeyExW(
            root, L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall", 0,
            KEY_READ, &list) != ERROR_SUCCESS) {
      continue;
    }
    wchar_t key[256];
    for (DWORD i = 0;; ++i) {
      DWORD length = 256;
      if (RegEnumKeyExW(list, i, key, &length, nullptr, nullptr, nullptr,
                        nullptr) != ERROR_SUCCESS) {
        break;
      }
      wchar_t name[256];
      DWORD size = sizeof(name);
      if (RegGetValueW(list, key, L"DisplayName", RRF_RT_REG_SZ, nullptr, name,
                       &size) == ERROR_SUCCESS &&
          std::wstring(name) == kProductName) {
        ++entries;
      }
    }
    RegCloseKey(list);
  }
  return entries;
}

// Exactly one Quillet is installed, of `version`, with its files in
// `folder`.
void ExpectInstalledOnce(const std::string& version,
                         const std::filesystem::path& folder) {
  EXPECT_EQ(InstalledProducts().size(), 1u);
  EXPECT_EQ(InstalledProgramsEntries(), 1);
  EXPECT_EQ(FileVersion(folder / "Quillet.exe"), version);
  const std::optional<std::wstring> product = InstalledProduct();
  ASSERT_TRUE(product.has_value());
  EXPECT_EQ(FolderName(ProductInfo(*product, INSTALLPROPERTY_INSTALLLOCATION)),
            FolderName(folder));
}

// Quillet.exe at `executable` runs, creates an app named `name` and answers
// with success; the app's heartbeat file is made.
void ExpectRuns(const std::filesystem::path& executable,
                const std::string& name) {
  ChannelScript script;
  script.Send(kInitializeAppChannel,
              flutter::EncodableValue(flutter::EncodableList{
                  flutter::EncodableValue(name),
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
  EXPECT_TRUE(PathExists(HeartbeatFolder() / ("heartbeats-" + name)));
}

// Windows Installer's failure code as msiexec's exit code: Wine gives only
// its low byte (1603 as 67), Windows all of it.
bool IsInstallFailure(long exit_code) {
  return exit_code == ERROR_INSTALL_FAILURE ||
         exit_code == (ERROR_INSTALL_FAILURE & 0xFF);
}

// The component whose key is the installed file at `path`, or nothing.
std::optional<std::wstring> ComponentOfFile(const std::wstring& product,
                                            const std::filesystem::path& path) {
  wchar_t component[39];
  for (DWORD i = 0; MsiEnumComponentsW(i, component) == ERROR_SUCCESS; ++i) {
    wchar_t key[MAX_PATH * 2];
    DWORD size = MAX_PATH * 2;
    MsiGetComponentPathW(product.c_str(), component, key, &size);
    if (size > 0 && FolderName(key) == FolderName(path)) {
      return std::wstring(component);
    }
  }
  return std::nullopt;
}

INSTALLSTATE ComponentState(const std::wstring& product,
                            const std::wstring& component) {
  wchar_t key[MAX_PATH * 2];
  DWORD size = MAX_PATH * 2;
  return MsiGetComponentPathW(product.c_str(), component.c_str(), key, &size);
}

// WinVerifyTrust's answer for the Authenticode signature of `path`.
LONG VerifyTrust(const std::filesystem::path& path) {
  WINTRUST_FILE_INFO file{};
  file.cbStruct = sizeof(file);
  file.pcwszFilePath = path.c_str();
  WINTRUST_DATA data{};
  data.cbStruct = sizeof(data);
  data.dwUIChoice = WTD_UI_NONE;
  data.fdwRevocationChecks = WTD_REVOKE_NONE;
  data.dwUnionChoice = WTD_CHOICE_FILE;
  data.pFile = &file;
  data.dwStateAction = WTD_STATEACTION_VERIFY;
  GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  const LONG result =
      WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
  data.dwStateAction = WTD_STATEACTION_CLOSE;
  WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
  return result;
}

class InstallerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    package_ = Environment("QUILLET_MSI");
    version_ = Environment("QUILLET_MSI_VERSION");
    bump_package_ = Environment("QUILLET_BUMP_MSI");
    bump_version_ = Environment("QUILLET_BUMP_MSI_VERSION");
    next_package_ = Environment("QUILLET_NEXT_MSI");
    next_version_ = Environment("QUILLET_NEXT_MSI_VERSION");
    for (const auto& package : {package_, bump_package_, next_package_}) {
      ASSERT_TRUE(PathExists(package)) << PathToUtf8(package);
    }
    ASSERT_FALSE(version_.empty());
    ASSERT_FALSE(bump_version_.empty());
    ASSERT_FALSE(next_version_.empty());
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    ASSERT_FALSE(InstalledProduct().has_value()) << "a fresh machine";
    ASSERT_FALSE(PathExists(ProgramsFolder())) << "a fresh machine";
  }
  void TearDown() override { CoUninitialize(); }

  std::filesystem::path package_;
  std::string version_;
  std::filesystem::path bump_package_;
  std::string bump_version_;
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
  // Installed silently, for this user, without a prompt.
  ASSERT_EQ(Install(package_), 0);
  const std::filesystem::path executable = InstallFolder() / "Quillet.exe";
  for (const char* file :
       {"Quillet.exe", "flutter_windows.dll", "connectivity_plus_plugin.dll",
        "volume_controller_plugin.dll", "data/app.so", "data/icudtl.dat",
        "data/flutter_assets/AssetManifest.json"}) {
    EXPECT_TRUE(PathExists(InstallFolder() / file)) << file;
  }
  ExpectInstalledOnce(version_, InstallFolder());

  // The Start menu shortcut and the installed programs' entry point at it.
  ASSERT_TRUE(PathExists(ShortcutPath()));
  EXPECT_TRUE(
      std::filesystem::equivalent(ShortcutTarget(ShortcutPath()), executable));
  const std::optional<std::wstring> product = InstalledProduct();
  ASSERT_TRUE(product.has_value());
  EXPECT_EQ(ProductInfo(*product, INSTALLPROPERTY_PUBLISHER), L"Quillet");
  const std::filesystem::path icon =
      ProductInfo(*product, INSTALLPROPERTY_PRODUCTICON);
  ASSERT_TRUE(!icon.empty() && PathExists(icon)) << icon.string();
  // The icon is an icon file, not a program.
  EXPECT_EQ(ReadFileBytes(icon).value_or("").substr(0, 4),
            std::string("\0\0\1\0", 4));

  // The installed program runs from its folder and answers the channels;
  // the app it creates gets the user's heartbeat file.
  ExpectRuns(executable, "installed");
  const std::filesystem::path heartbeat =
      HeartbeatFolder() / "heartbeats-installed";
  const std::optional<std::string> heartbeat_bytes = ReadFileBytes(heartbeat);
  ASSERT_TRUE(heartbeat_bytes.has_value());

  // A higher version replaces the files; the user's data stays.
  ASSERT_EQ(Install(next_package_), 0);
  ExpectInstalledOnce(next_version_, InstallFolder());
  const std::optional<std::wstring> next_product = InstalledProduct();
  ASSERT_TRUE(next_product.has_value());
  EXPECT_NE(*next_product, *product);
  EXPECT_EQ(ReadFileBytes(heartbeat), heartbeat_bytes);

  // The older version is refused over the newer one, which stays.
  EXPECT_TRUE(IsInstallFailure(Install(package_)));
  ExpectInstalledOnce(next_version_, InstallFolder());

  // Uninstalled, nothing of the program remains, not even the folders it
  // made; the user's data does.
  ASSERT_EQ(RunMsiexec({L"/x", *next_product, L"/qn"}), 0);
  ExpectNothingInstalled();
  EXPECT_EQ(ReadFileBytes(heartbeat), heartbeat_bytes);
}

// Windows Installer compares three fields of a version: one build later is
// still an upgrade, and one build earlier a downgrade.
TEST_F(InstallerTest, ABuildNumberBumpReplacesTheOlderBuild) {
  ASSERT_EQ(Install(package_), 0);
  ASSERT_EQ(Install(bump_package_), 0);
  ExpectInstalledOnce(bump_version_, InstallFolder());
  EXPECT_TRUE(IsInstallFailure(Install(package_)));
  ExpectInstalledOnce(bump_version_, InstallFolder());
  const std::optional<std::wstring> product = InstalledProduct();
  ASSERT_TRUE(product.has_value());
  ASSERT_EQ(RunMsiexec({L"/x", *product, L"/qn"}), 0);
  ExpectNothingInstalled();
}

// A folder chosen at install time is where repair, an upgrade and the
// uninstall find the program.
TEST_F(InstallerTest, AChosenFolderIsKeptThroughRepairUpgradeAndUninstall) {
  const std::filesystem::path folder = L"C:\\Tools\\Quillet";
  ASSERT_EQ(RunMsiexec({L"/i", package_.wstring(),
                        L"INSTALLDIR=" + folder.wstring(), L"/qn"}),
            0);
  ExpectInstalledOnce(version_, folder);
  EXPECT_FALSE(PathExists(InstallFolder()));
  ExpectRuns(folder / "Quillet.exe", "chosen");

  ASSERT_TRUE(std::filesystem::remove(folder / "flutter_windows.dll"));
  ASSERT_EQ(RunMsiexec({L"/i", package_.wstring(), L"REINSTALL=ALL",
                        L"REINSTALLMODE=amus", L"/qn"}),
            0);
  EXPECT_TRUE(PathExists(folder / "flutter_windows.dll"));
  EXPECT_FALSE(PathExists(InstallFolder()));

  ASSERT_EQ(Install(next_package_), 0);
  ExpectInstalledOnce(next_version_, folder);
  EXPECT_FALSE(PathExists(InstallFolder()));
  ExpectRuns(folder / "Quillet.exe", "chosen-next");

  const std::optional<std::wstring> product = InstalledProduct();
  ASSERT_TRUE(product.has_value());
  ASSERT_EQ(RunMsiexec({L"/x", *product, L"/qn"}), 0);
  ExpectNothingInstalled(folder);
}

// Wine's ntdll names its version; Windows' has no such function.
bool RunningOnWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr &&
         GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// What an install in this process reports, with the installer's own UI
// off: its result (all of the Windows code) and the error messages it
// gives a user.
struct InProcessInstall {
  UINT result = 0;
  std::wstring errors;
};

int WINAPI CollectErrors(LPVOID context, UINT type, LPCWSTR message) {
  const UINT kind = type & 0xFF000000u;
  if (message != nullptr &&
      (kind == INSTALLMESSAGE_ERROR || kind == INSTALLMESSAGE_WARNING ||
       kind == INSTALLMESSAGE_USER)) {
    static_cast<std::wstring*>(context)->append(message).append(L"\n");
  }
  return 0;  // the installer's own handling
}

InProcessInstall InstallInProcess(const std::filesystem::path& package,
                                  const std::wstring& properties) {
  InProcessInstall install;
  const INSTALLUILEVEL ui = MsiSetInternalUI(INSTALLUILEVEL_NONE, nullptr);
  const INSTALLUI_HANDLERW previous = MsiSetExternalUIW(
      CollectErrors,
      INSTALLLOGMODE_ERROR | INSTALLLOGMODE_WARNING | INSTALLLOGMODE_USER,
      &install.errors);
  install.result = MsiInstallProductW(package.c_str(), properties.c_str());
  MsiSetExternalUIW(previous, 0, nullptr);
  MsiSetInternalUI(ui, nullptr);
  return install;
}

// The package installs for the current user only; asked for a per-machine
// install it says so and changes nothing. (ALLUSERS=2 with
// MSIINSTALLPERUSER=1 is per user on Windows; Wine makes it per machine.)
TEST_F(InstallerTest, APerMachineInstallIsRefused) {
  for (const wchar_t* properties : {L"ALLUSERS=1", L"ALLUSERS=2"}) {
    SCOPED_TRACE(PathToUtf8(properties));
    const InProcessInstall install = InstallInProcess(package_, properties);
    EXPECT_EQ(install.result, static_cast<UINT>(ERROR_INSTALL_FAILURE));
    // Wine refuses on the condition but passes its message neither to an
    // external UI nor to the log; Windows does.
    if (!RunningOnWine()) {
      EXPECT_NE(install.errors.find(L"installs for the current user only"),
                std::wstring::npos)
          << PathToUtf8(install.errors);
    }
    ExpectNothingInstalled();
    // msiexec refuses it too.
    EXPECT_TRUE(IsInstallFailure(
        RunMsiexec({L"/i", package_.wstring(), L"/qn", properties})));
    ExpectNothingInstalled();
  }
}

// Each binary is a component keyed by its file: a missing one shows as a
// broken install, and repair puts it back.
TEST_F(InstallerTest, RepairRestoresADeletedLibrary) {
  ASSERT_EQ(Install(package_), 0);
  const std::optional<std::wstring> product = InstalledProduct();
  ASSERT_TRUE(product.has_value());
  for (const char* name : {"flutter_windows.dll", "data/app.so"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path library = InstallFolder() / name;
    const std::optional<std::string> bytes = ReadFileBytes(library);
    ASSERT_TRUE(bytes.has_value());
    const std::optional<std::wstring> component =
        ComponentOfFile(*product, library);
    ASSERT_TRUE(component.has_value()) << "no component keyed by the file";
    EXPECT_EQ(ComponentState(*product, *component), INSTALLSTATE_LOCAL);

    ASSERT_TRUE(std::filesystem::remove(library));
    EXPECT_EQ(ComponentState(*product, *component), INSTALLSTATE_ABSENT);
    ASSERT_EQ(RunMsiexec({L"/i", package_.wstring(), L"REINSTALL=ALL",
                          L"REINSTALLMODE=amus", L"/qn"}),
              0);
    EXPECT_EQ(ReadFileBytes(library), bytes);
    EXPECT_EQ(ComponentState(*product, *component), INSTALLSTATE_LOCAL);
  }
  ExpectRuns(InstallFolder() / "Quillet.exe", "repaired");
  ASSERT_EQ(RunMsiexec({L"/x", *product, L"/qn"}), 0);
  ExpectNothingInstalled();
}

// The rows of `query` on the package at `package`, each row's fields as
// text (an empty text for a null field); nothing when the query fails.
std::optional<std::vector<std::vector<std::wstring>>> PackageRows(
    const std::filesystem::path& package, const wchar_t* query) {
  MSIHANDLE database = 0;
  if (MsiOpenDatabaseW(package.c_str(), MSIDBOPEN_READONLY, &database) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::optional<std::vector<std::vector<std::wstring>>> rows;
  MSIHANDLE view = 0;
  if (MsiDatabaseOpenViewW(database, query, &view) == ERROR_SUCCESS &&
      MsiViewExecute(view, 0) == ERROR_SUCCESS) {
    rows.emplace();
    MSIHANDLE record = 0;
    while (MsiViewFetch(view, &record) == ERROR_SUCCESS) {
      std::vector<std::wstring> fields;
      const UINT count = MsiRecordGetFieldCount(record);
      for (UINT i = 1; i <= count; ++i) {
        wchar_t value[512] = L"";
        DWORD size = 512;
        if (MsiRecordGetStringW(record, i, value, &size) != ERROR_SUCCESS) {
          size = 0;
        }
        fields.emplace_back(value, size);
      }
      rows->push_back(fields);
      MsiCloseHandle(record);
    }
  }
  if (view != 0) MsiCloseHandle(view);
  MsiCloseHandle(database);
  return rows;
}

// Every folder the package makes in the user's profile (below the local
// application data and the Start menu folders) is removed on uninstall by
// a row of its own, as Windows needs where it did not make the folder
// itself (a roaming profile); Wine removes the empty folders of a package
// whatever it says, so this is read from the package.
TEST_F(InstallerTest, EveryFolderThePackageMakesIsRemovedOnUninstall) {
  const auto directories = PackageRows(
      package_, L"SELECT `Directory`, `Directory_Parent` FROM `Directory`");
  const auto removals = PackageRows(
      package_,
      L"SELECT `DirProperty`, `FileName`, `InstallMode` FROM `RemoveFile`");
  ASSERT_TRUE(directories.has_value() && removals.has_value());
  std::map<std::wstring, std::wstring> parent;
  for (const auto& row : *directories) parent[row[0]] = row[1];
  std::set<std::wstring> removed;
  for (const auto& row : *removals) {
    // A folder, not a file (no name), removed on uninstall (mode 2 or 3).
    if (row[1].empty() && (std::stoi(row[2]) & 2) != 0) removed.insert(row[0]);
  }
  int made = 0;
  for (const auto& [directory, _] : parent) {
    bool in_profile = false;
    for (std::wstring up = parent[directory]; !up.empty(); up = parent[up]) {
      if (up == L"LocalAppDataFolder" || up == L"ProgramMenuFolder") {
        in_profile = true;
      }
    }
    if (!in_profile) continue;
    ++made;
    EXPECT_EQ(removed.count(directory), 1u) << PathToUtf8(directory);
  }
  EXPECT_GE(made, 4) << "Programs, Quillet, data, flutter_assets";
}

// The per-user Programs folder is the user's: what other programs keep
// there stays, and so does the folder.
TEST_F(InstallerTest, UninstallLeavesOtherProgramsInProgramsAlone) {
  const std::filesystem::path other = ProgramsFolder() / "Other" / "other.exe";
  std::filesystem::create_directories(other.parent_path());
  ASSERT_TRUE(WriteFileBytes(other, "MZ"));
  ASSERT_EQ(Install(package_), 0);
  const std::optional<std::wstring> product = InstalledProduct();
  ASSERT_TRUE(product.has_value());
  ASSERT_EQ(RunMsiexec({L"/x", *product, L"/qn"}), 0);
  EXPECT_FALSE(PathExists(InstallFolder()));
  EXPECT_EQ(ReadFileBytes(other), std::optional<std::string>("MZ"));
}

// Signed binaries pass WinVerifyTrust, and one with a changed byte fails as
// a bad digest. Wine checks the signature's digest, not the certificate's
// trust (osslsigncode checks that in scripts/package_test.sh).
TEST_F(InstallerTest, SignedBinariesPassTheTrustCheckAndTamperedOnesFail) {
  if (Environment("QUILLET_SIGNED") != "1") GTEST_SKIP() << "unsigned packages";
  ASSERT_EQ(Install(package_), 0);
  ScopedTempDir folder;
  for (const char* name : {"Quillet.exe", "flutter_windows.dll"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path installed = InstallFolder() / name;
    EXPECT_EQ(VerifyTrust(installed), 0);
    std::string bytes = ReadFileBytes(installed).value_or("");
    ASSERT_GT(bytes.size(), 0x2000u);
    // A byte of the code, which the signature's digest covers.
    bytes[0x1800] = static_cast<char>(bytes[0x1800] ^ 0x01);
    const std::filesystem::path tampered = folder.path() / name;
    ASSERT_TRUE(WriteFileBytes(tampered, bytes));
    EXPECT_EQ(VerifyTrust(tampered), TRUST_E_BAD_DIGEST);
  }
  const std::optional<std::wstring> product = InstalledProduct();
  ASSERT_TRUE(product.has_value());
  ASSERT_EQ(RunMsiexec({L"/x", *product, L"/qn"}), 0);
}

}  // namespace
}  // namespace testing
}  // namespace quillet
