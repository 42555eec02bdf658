// The built Quillet.exe read back: its resources (manifest, icon group and
// version information) with the Windows resource functions, and the
// load-time imports of the executable and of the libraries it loads at
// start from their import tables.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/testing/files.h"
#include "base/win/unique_resource.h"
#include "bundled_libraries.h"
#include "resource.h"

namespace {

// An icon LoadImageW made (not shared), destroyed with DestroyIcon.
struct IconTraits {
  using Type = HICON;
  // LoadImageW returns null on failure, so null stands for no icon.
  static Type Invalid() noexcept { return nullptr; }
  static void Close(Type value) noexcept { DestroyIcon(value); }
};
using UniqueIcon = quillet::win::UniqueResource<IconTraits>;

// The bundle, found from this test's own folder
// (<build>/host/host_test.exe → <build>/bundle).
std::filesystem::path BundleFolder() {
  return quillet::testing::ExecutableDirectory().parent_path() / "bundle";
}

std::wstring QuilletPath() {
  return (BundleFolder() / "Quillet.exe").wstring();
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
    return static_cast<char>(std::tolower(c));
  });
  return text;
}

// The bundled libraries the executable imports, from the build's one list
// (host/CMakeLists.txt), lower case, sorted.
std::vector<std::string> BundledLibraries() {
  std::vector<std::string> names;
  for (const wchar_t* name : {QUILLET_BUNDLED_LIBRARY_NAMES}) {
    names.push_back(Lower(quillet::testing::PathToUtf8(name)));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The system libraries that the executable and the libraries it loads at
// start may import at load time: the ones Wine keeps to its own builtins
// (a copy planted beside the executable was measured to stay unused) and
// Windows to its known DLLs. Any other system library (shell32, whose Wine
// builtin brings shcore in from beside the executable; dwmapi; shcore) is
// reached at run time from the system folder (base/win/system_function.h).
const std::vector<std::string> kPinnedSystemLibraries = {
    "advapi32.dll", "gdi32.dll", "kernel32.dll",
    "msvcrt.dll",   "ole32.dll", "user32.dll"};

// The names of the libraries that the PE file at `path` imports at load
// time (its import directory; delayed imports are not in it), lower case,
// sorted. Empty when the file is not a well-formed PE32+ image.
std::vector<std::string> ImportedLibraries(const std::filesystem::path& path) {
  const std::string file =
      quillet::testing::ReadFileBytes(path).value_or(std::string());
  // Whether `size` bytes at `offset` lie in the file.
  const auto fits = [&file](size_t offset, size_t size) {
    return offset <= file.size() && size <= file.size() - offset;
  };
  const auto read = [&](size_t offset, auto* value) {
    if (!fits(offset, sizeof(*value))) return false;
    std::memcpy(value, file.data() + offset, sizeof(*value));
    return true;
  };
  IMAGE_DOS_HEADER dos;
  IMAGE_NT_HEADERS64 nt;
  if (!read(0, &dos) || dos.e_magic != IMAGE_DOS_SIGNATURE ||
      !read(dos.e_lfanew, &nt) || nt.Signature != IMAGE_NT_SIGNATURE ||
      nt.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC) {
    return {};
  }
  std::vector<IMAGE_SECTION_HEADER> sections(nt.FileHeader.NumberOfSections);
  const size_t first_section = dos.e_lfanew +
                               offsetof(IMAGE_NT_HEADERS64, OptionalHeader) +
                               nt.FileHeader.SizeOfOptionalHeader;
  for (size_t i = 0; i < sections.size(); ++i) {
    if (!read(first_section + i * sizeof(IMAGE_SECTION_HEADER), &sections[i])) {
      return {};
    }
  }
  // The file offset of `rva`; npos outside every section's data.
  const auto offset_of = [&sections](DWORD rva) {
    for (const IMAGE_SECTION_HEADER& section : sections) {
      if (rva >= section.VirtualAddress &&
          rva - section.VirtualAddress < section.SizeOfRawData) {
        return size_t{rva - section.VirtualAddress + section.PointerToRawData};
      }
    }
    return std::string::npos;
  };

  std::vector<std::string> names;
  const IMAGE_DATA_DIRECTORY& directory =
      nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (directory.VirtualAddress == 0) return names;
  const size_t descriptors = offset_of(directory.VirtualAddress);
  for (size_t i = 0;; ++i) {
    IMAGE_IMPORT_DESCRIPTOR descriptor;
    if (descriptors == std::string::npos ||
        !read(descriptors + i * sizeof(descriptor), &descriptor)) {
      return {};
    }
    if (descriptor.Name == 0) break;  // the all-zero entry ends the table
    const size_t name = offset_of(descriptor.Name);
    const size_t end = name == std::string::npos ? name : file.find('\0', name);
    if (end == std::string::npos) return {};
    names.push_back(Lower(file.substr(name, end - name)));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The file version of the executable at `path` as the manifest writes an
// assembly's version: "major.minor.build.revision".
std::string FileVersion(const std::wstring& path) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  std::vector<char> info(size);
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (size == 0 || !GetFileVersionInfoW(path.c_str(), 0, size, info.data()) ||
      !VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed),
                      &length)) {
    return std::string();
  }
  return std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
         std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
         std::to_string(HIWORD(fixed->dwFileVersionLS)) + "." +
         std::to_string(LOWORD(fixed->dwFileVersionLS));
}

// The value of attribute `name` in the element text `element`; empty when
// it has none.
std::string Attribute(const std::string& element, const std::string& name) {
  const std::string start = " " + name + "=\"";
  const size_t at = element.find(start);
  if (at == std::string::npos) return std::string();
  const size_t value = at + start.size();
  const size_t end = element.find('"', value);
  return end == std::string::npos ? std::string()
                                  : element.substr(value, end - value);
}

// The elements of `manifest` named `name` ("<name ... >"), in order.
std::vector<std::string> Elements(const std::string& manifest,
                                  const std::string& name) {
  std::vector<std::string> elements;
  const std::string start = "<" + name;
  for (size_t at = manifest.find(start); at != std::string::npos;
       at = manifest.find(start, at + 1)) {
    const size_t after = at + start.size();
    if (after >= manifest.size() ||
        (manifest[after] != ' ' && manifest[after] != '/' &&
         manifest[after] != '>')) {
      continue;  // a longer name that starts the same
    }
    const size_t end = manifest.find('>', at);
    if (end == std::string::npos) break;
    elements.push_back(manifest.substr(at, end + 1 - at));
  }
  return elements;
}

// The first element inside the manifest's <assembly>, comments skipped.
std::string FirstChildOfAssembly(const std::string& manifest) {
  const std::vector<std::string> assembly = Elements(manifest, "assembly");
  if (assembly.empty()) return std::string();
  size_t at = manifest.find(assembly.front()) + assembly.front().size();
  for (;;) {
    at = manifest.find('<', at);
    if (at == std::string::npos) return std::string();
    if (manifest.compare(at, 4, "<!--") != 0) break;
    at = manifest.find("-->", at);
    if (at == std::string::npos) return std::string();
  }
  const size_t end = manifest.find('>', at);
  return end == std::string::npos ? std::string()
                                  : manifest.substr(at, end + 1 - at);
}

class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Mapped as data, the executable runs none of its code and loads none of its imports. The
    // image-resource flag lays the file out as an image, which the resource functions can search.
    module_.reset(LoadLibraryExW(
        QuilletPath().c_str(), nullptr,
        LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    ASSERT_NE(module_.get(), nullptr);
  }

  // Resources need no release: they live as long as the module.
  std::string Resource(LPCWSTR name, LPCWSTR type) {
    // A missing resource gives an empty string, so the caller's own checks fail instead of a null
    // pointer being read. The length is passed explicitly because binary resources contain zero
    // bytes, at which a plain C string would end.
    HRSRC found = FindResourceW(module_.get(), name, type);
    if (found == nullptr) return std::string();
    HGLOBAL loaded = LoadResource(module_.get(), found);
    const char* data = static_cast<const char*>(LockResource(loaded));
    return std::string(data, SizeofResource(module_.get(), found));
  }

  quillet::win::UniqueModule module_;
};

TEST_F(ResourcesTest, ManifestAsksForPerMonitorDpiAndNoElevation) {
  // Number 1 is the id under which Windows looks for an executable's own manifest.
  const std::string manifest = Resource(MAKEINTRESOURCEW(1), RT_MANIFEST);
  EXPECT_NE(manifest.find("<dpiAwareness"), std::string::npos);
  // The search starts at the closing bracket of the opening tag, so attributes such as a namespace
  // may stand before it.
  EXPECT_NE(manifest.find(">PerMonitorV2</dpiAwareness>"), std::string::npos);
  EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
  EXPECT_NE(manifest.find("uiAccess=\"false\""), std::string::npos);
  EXPECT_NE(manifest.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"),
            std::string::npos);
}

// The loader takes the files of the executable's own assembly from the
// application folder only; the documented form of that assembly starts with
// its identity, whose version is the executable's.
TEST_F(ResourcesTest, ManifestNamesTheBundledLibrariesAsFilesOfItsAssembly) {
  const std::string manifest = Resource(MAKEINTRESOURCEW(1), RT_MANIFEST);
  std::vector<std::string> files;
  for (const std::string& element : Elements(manifest, "file")) {
    files.push_back(Lower(Attribute(element, "name")));
  }
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, BundledLibraries());
  ASSERT_EQ(files.size(), 9u);

  const std::string identity = FirstChildOfAssembly(manifest);
  ASSERT_EQ(identity.rfind("<assemblyIdentity ", 0), 0u) << identity;
  EXPECT_EQ(Attribute(identity, "type"), "win32");
  EXPECT_EQ(Attribute(identity, "name"), "Quillet");
  EXPECT_EQ(Attribute(identity, "version"), FileVersion(QuilletPath()));
  EXPECT_EQ(Attribute(identity, "processorArchitecture"), "amd64");
}

TEST_F(ResourcesTest, IconGroupHoldsSevenSizesAt32Bits) {
  const std::string group =
      Resource(MAKEINTRESOURCEW(IDI_APP_ICON), RT_GROUP_ICON);
  ASSERT_GE(group.size(), 6u);
  const WORD count = *reinterpret_cast<const WORD*>(group.data() + 4);
  ASSERT_EQ(count, 7);
  ASSERT_EQ(group.size(), 6u + 14u * count);
  std::vector<int> sizes;
  for (WORD i = 0; i < count; ++i) {
    const unsigned char* entry =
        reinterpret_cast<const unsigned char*>(group.data()) + 6 + 14 * i;
    sizes.push_back(entry[0] == 0 ? 256 : entry[0]);
    EXPECT_EQ(entry[0], entry[1]);                             // square
    EXPECT_EQ(*reinterpret_cast<const WORD*>(entry + 6), 32);  // bits per pixel
  }
  EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64, 128, 256}));
  // The window class loads it by number; the largest images are PNG.
  for (const int size : {32, 128, 256}) {
    SCOPED_TRACE(size);
    const UniqueIcon icon(static_cast<HICON>(
        LoadImageW(module_.get(), MAKEINTRESOURCEW(IDI_APP_ICON), IMAGE_ICON,
                   size, size, 0)));
    ASSERT_NE(icon.get(), nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon.get(), &info));
    BITMAP colour{};
    EXPECT_NE(GetObjectW(info.hbmColor, sizeof(colour), &colour), 0);
    EXPECT_EQ(colour.bmWidth, size);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
  }
}

TEST(VersionInformation, MatchesTheRelease) {
  const std::wstring path = QuilletPath();
  DWORD ignored = 0;
  // Zero means that the file has no readable version information. The second argument is only an
  // output that the function sets to zero.
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));

  // VerQueryValueW copies nothing: the pointers it returns here and below point into `info`, which
  // must stay alive and unchanged while they are read.
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\",
                             reinterpret_cast<void**>(&fixed), &length));
  // MAKELONG takes the low word first, so MAKELONG(0, 1) is 0x00010000: major 1 in the high word,
  // minor 0 in the low one.
  EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(0, 1));  // 1.0
  EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(1, 0));  // .0.1
  EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(0, 1));
  EXPECT_EQ(fixed->dwProductVersionLS, MAKELONG(1, 0));

  WORD* translation = nullptr;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translation), &length));
  // The language (US English) and the code page together name the string table read below: 0x0409
  // and 1252, which is 0x04e4, give "040904e4".
  EXPECT_EQ(translation[0], 0x0409);
  EXPECT_EQ(translation[1], 1252);

  const struct {
    const wchar_t* name;
    const wchar_t* value;
  } strings[] = {
      {L"FileVersion", L"1.0.0+1"},     {L"ProductVersion", L"1.0.0+1"},
      {L"FileDescription", L"Quillet"}, {L"ProductName", L"Quillet"},
      {L"InternalName", L"Quillet"},    {L"OriginalFilename", L"Quillet.exe"},
  };
  for (const auto& row : strings) {
    const std::wstring key =
        std::wstring(L"\\StringFileInfo\\040904e4\\") + row.name;
    wchar_t* value = nullptr;
    // The value is a pointer into the block too, to a zero-terminated wide string. A missing entry
    // ends the test here, before the null pointer could be compared.
    ASSERT_TRUE(VerQueryValueW(info.data(), key.c_str(),
                               reinterpret_cast<void**>(&value), &length))
        << "missing";
    EXPECT_STREQ(value, row.value);
  }
}

// The bundled libraries are ordinary load-time imports of the executable,
// and every system library it imports is a pinned one.
TEST(ImportTable, QuilletImportsTheBundledLibrariesAndOnlyPinnedSystemOnes) {
  const std::vector<std::string> imports =
      ImportedLibraries(BundleFolder() / "Quillet.exe");
  ASSERT_FALSE(imports.empty());
  std::vector<std::string> expected = BundledLibraries();
  for (const std::string& name : imports) {
    if (std::find(kPinnedSystemLibraries.begin(), kPinnedSystemLibraries.end(),
                  name) != kPinnedSystemLibraries.end()) {
      expected.push_back(name);
    }
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(imports, expected);
}

// What the executable loads at start imports only pinned system libraries
// and the embedding.
TEST(ImportTable, LibrariesLoadedAtStartImportOnlyPinnedSystemLibraries) {
  std::vector<std::filesystem::path> libraries = {BundleFolder() / "data" /
                                                  "app.so"};
  for (const std::string& name : BundledLibraries()) {
    libraries.push_back(BundleFolder() / name);
  }
  for (const std::filesystem::path& library : libraries) {
    SCOPED_TRACE(quillet::testing::PathToUtf8(library));
    const std::vector<std::string> imports = ImportedLibraries(library);
    ASSERT_FALSE(imports.empty());
    for (const std::string& name : imports) {
      EXPECT_TRUE(name == "flutter_windows.dll" ||
                  std::find(kPinnedSystemLibraries.begin(),
                            kPinnedSystemLibraries.end(),
                            name) != kPinnedSystemLibraries.end())
          << name;
    }
  }
}

}  // namespace
