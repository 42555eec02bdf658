// The resources of the built Quillet.exe: manifest, icon group and version
// information, read back with the Windows resource functions.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/testing/files.h"
#include "base/win/unique_resource.h"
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

// The bundle's executable, found from this test's own folder
// (<build>/host/host_test.exe → <build>/bundle/Quillet.exe).
std::wstring QuilletPath() {
  return (quillet::testing::ExecutableDirectory().parent_path() / "bundle" /
          "Quillet.exe")
      .wstring();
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

TEST_F(ResourcesTest, IconGroupHoldsSevenSizesAt32Bits) {
  const std::string group =
      Resource(MAKEINTRESOURCEW(IDI_APP_ICON), RT_GROUP_ICON);
  ASSERT_GE(group.size(), 6u);
  // The group starts with three 16-bit fields, reserved, type and count, so the count is at byte
  // 4. Each entry after this 6-byte header takes 14 bytes: seven icons make 6 + 14 * 7 = 104
  // bytes.
  const WORD count = *reinterpret_cast<const WORD*>(group.data() + 4);
  ASSERT_EQ(count, 7);
  ASSERT_EQ(group.size(), 6u + 14u * count);
  std::vector<int> sizes;
  for (WORD i = 0; i < count; ++i) {
    const unsigned char* entry =
        reinterpret_cast<const unsigned char*>(group.data()) + 6 + 14 * i;
    // Width and height are one byte each, so 256 does not fit and is stored as 0.
    sizes.push_back(entry[0] == 0 ? 256 : entry[0]);
    EXPECT_EQ(entry[0], entry[1]);                             // square
    EXPECT_EQ(*reinterpret_cast<const WORD*>(entry + 6), 32);  // bits per pixel
  }
  // The comparison covers order as well as content: the entries must run from smallest to largest.
  EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64, 128, 256}));
  // The window class loads it by number.
  const UniqueIcon icon(static_cast<HICON>(LoadImageW(
      module_.get(), MAKEINTRESOURCEW(IDI_APP_ICON), IMAGE_ICON, 32, 32, 0)));
  EXPECT_NE(icon.get(), nullptr);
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

}  // namespace
