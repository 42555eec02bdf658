// Tests of the Windows support unit against the real system: owners are
// checked by asking Windows whether the raw resource is still alive,
// conversions by their exact output, module paths against
// GetModuleFileNameW, system functions against the loaded modules.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/win/module_path.h"
#include "base/win/system_function.h"
#include "base/win/unique_resource.h"
#include "base/win/utf16.h"
#include "gtest/gtest.h"

namespace quillet {
namespace win {
namespace {

// ---- Owners ----------------------------------------------------------------

// One kind of resource per row of the typed tests: how to acquire a fresh,
// distinct resource into its owner, and how to ask the system whether a raw
// value is still open. The probes run right after a release, before anything
// else is created, so that a reused handle value cannot pass for the old one.
struct EventKind {
  using Owner = UniqueHandle;
  // Without a name each call creates a new event instead of opening an existing one, so two owners
  // hold different handles.
  static Owner Make() {
    return Owner(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  }
  // GetHandleInformation fails for a handle value that is not open. The flags are just a required
  // output; the return value is the answer.
  static bool IsOpen(HANDLE handle) {
    DWORD flags = 0;
    return GetHandleInformation(handle, &flags) != 0;
  }
};

// Covers an owner whose invalid value is INVALID_HANDLE_VALUE, where EventKind covers one that
// uses null.
struct FileKind {
  using Owner = UniqueFileHandle;
  // The test executable itself, opened for reading: always there.
  static Owner Make() {
    // Sharing for reading lets a test hold two of these at once; each open gives a handle of its
    // own.
    return Owner(CreateFileW(ModulePath().c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  }
  // The probe works on kernel handles whatever object they refer to, so the one for events serves
  // files too.
  static bool IsOpen(HANDLE handle) { return EventKind::IsOpen(handle); }
};

// The kind whose resource arrives through an output parameter, so making it already goes through
// put().
struct RegistryKeyKind {
  using Owner = UniqueRegistryKey;
  static Owner Make() {
    Owner key;
    // The return code needs no check here: a failed open leaves the owner invalid, which Acquire
    // reports. Opening the same key twice gives two separate handles.
    RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, key.put());
    return key;
  }
  static bool IsOpen(HKEY key) {
    DWORD subkeys = 0;
    // A closed key makes the query return an error code; the subkey count itself does not matter.
    return RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr,
                            nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr) == ERROR_SUCCESS;
  }
};

// A deleted GDI object or DC has no type any more.
bool IsGdiObject(HGDIOBJ object) { return GetObjectType(object) != 0; }

struct BitmapKind {
  using Owner = UniqueBitmap;
  // Null leaves the pixels undefined, which is enough for a test of the handle's lifetime.
  static Owner Make() { return Owner(CreateBitmap(2, 2, 1, 1, nullptr)); }
  static bool IsOpen(HBITMAP bitmap) { return IsGdiObject(bitmap); }
};

struct FontKind {
  using Owner = UniqueFont;
  static Owner Make() {
    // Zeroed fields leave the choice of face to the font mapper. The negative height asks for a
    // character height of 12 units rather than a cell height.
    LOGFONTW face = {};
    face.lfHeight = -12;
    return Owner(CreateFontIndirectW(&face));
  }
  static bool IsOpen(HFONT font) { return IsGdiObject(font); }
};

struct BrushKind {
  using Owner = UniqueBrush;
  static Owner Make() { return Owner(CreateSolidBrush(RGB(1, 2, 3))); }
  static bool IsOpen(HBRUSH brush) { return IsGdiObject(brush); }
};

struct MemoryDcKind {
  using Owner = UniqueMemoryDc;
  // Null asks for a memory DC compatible with the screen. Such a DC ends with DeleteDC, not with
  // ReleaseDC.
  static Owner Make() { return Owner(CreateCompatibleDC(nullptr)); }
  static bool IsOpen(HDC dc) { return IsGdiObject(dc); }
};

// Takes the owner and raw value types from `Kind`, so that each test body is written once for all
// kinds. A new kind needs Owner, Make() and IsOpen(), a place in Kinds and a name in KindNames.
template <typename Kind>
class OwnerTest : public ::testing::Test {
 protected:
  using Owner = typename Kind::Owner;
  using Type = typename Owner::Type;

  // A fresh resource, checked to be open.
  static Owner Acquire() {
    // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns an owner. After a failed acquisition the calling test therefore still
    // goes on.
    Owner owner = Kind::Make();
    EXPECT_TRUE(owner.is_valid());
    EXPECT_TRUE(Kind::IsOpen(owner.get()));
    return owner;
  }
  static bool IsOpen(Type value) { return Kind::IsOpen(value); }
  // The owner kind's own invalid value.
  static Type Invalid() { return Owner().get(); }
};

// GoogleTest calls GetName to build the suite names, so that a failure shows "File" instead of an
// index. A kind without a line here appears as "Unknown".
class KindNames {
 public:
  template <typename Kind>
  static std::string GetName(int) {
    if (std::is_same<Kind, EventKind>::value) return "Event";
    if (std::is_same<Kind, FileKind>::value) return "File";
    if (std::is_same<Kind, RegistryKeyKind>::value) return "RegistryKey";
    if (std::is_same<Kind, BitmapKind>::value) return "Bitmap";
    if (std::is_same<Kind, FontKind>::value) return "Font";
    if (std::is_same<Kind, BrushKind>::value) return "Brush";
    if (std::is_same<Kind, MemoryDcKind>::value) return "MemoryDc";
    return "Unknown";
  }
};

using Kinds = ::testing::Types<EventKind, FileKind, RegistryKeyKind, BitmapKind,
                               FontKind, BrushKind, MemoryDcKind>;
// Each TYPED_TEST below is instantiated once per kind; seven tests over seven kinds make 49.
TYPED_TEST_SUITE(OwnerTest, Kinds, KindNames);

TYPED_TEST(OwnerTest, ReleasesTheResourceWhenItGoes) {
  // Declared outside the inner scope, so that the raw value can still be probed after the owner's
  // destructor has run.
  typename TestFixture::Type raw;
  {
    auto owner = TestFixture::Acquire();
    raw = owner.get();
  }
  EXPECT_FALSE(TestFixture::IsOpen(raw));
}

TYPED_TEST(OwnerTest, MoveAssignmentReleasesWhatTheTargetHeld) {
  auto target = TestFixture::Acquire();
  auto source = TestFixture::Acquire();
  const auto old_value = target.get();
  const auto moved_value = source.get();
  // With equal values the checks below would contradict each other, as one value has to be closed
  // and the other open.
  ASSERT_NE(old_value, moved_value);

  // The assignment has to close the target's old resource, take over the new one and empty the
  // source. If the source kept its value, both destructors would later close the same resource.
  target = std::move(source);
  EXPECT_FALSE(TestFixture::IsOpen(old_value));
  EXPECT_TRUE(TestFixture::IsOpen(moved_value));
  EXPECT_EQ(target.get(), moved_value);
  EXPECT_FALSE(source.is_valid());
  EXPECT_EQ(source.get(), TestFixture::Invalid());
}

TYPED_TEST(OwnerTest, MoveConstructionHandsOverWithoutReleasing) {
  auto source = TestFixture::Acquire();
  const auto value = source.get();
  // A new target holds nothing to release, so the one value just changes owners and stays open
  // throughout.
  auto target(std::move(source));
  EXPECT_TRUE(TestFixture::IsOpen(value));
  EXPECT_EQ(target.get(), value);
  EXPECT_EQ(source.get(), TestFixture::Invalid());
}

TYPED_TEST(OwnerTest, SelfMoveAssignmentKeepsTheResource) {
  auto owner = TestFixture::Acquire();
  const auto value = owner.get();
  // The reference makes this a self-move without the direct form owner = std::move(owner), which
  // compilers may warn about.
  auto& alias = owner;
  // An assignment that released its own value before reading the source would close the very
  // resource it has to keep.
  owner = std::move(alias);
  EXPECT_EQ(owner.get(), value);
  EXPECT_TRUE(TestFixture::IsOpen(value));
}

TYPED_TEST(OwnerTest, ResetReleasesTheOldValueAndKeepsTheNew) {
  auto owner = TestFixture::Acquire();
  auto other = TestFixture::Acquire();
  const auto old_value = owner.get();
  // release() rather than get(): otherwise `other` and `owner` would both own the value and close
  // it twice.
  const auto new_value = other.release();

  owner.reset(new_value);
  EXPECT_FALSE(TestFixture::IsOpen(old_value));
  EXPECT_TRUE(TestFixture::IsOpen(new_value));

  // Resetting to the value already owned must not release it.
  owner.reset(owner.get());
  EXPECT_TRUE(TestFixture::IsOpen(new_value));

  // Without an argument reset() closes the resource and falls back to the owner's invalid value.
  owner.reset();
  EXPECT_FALSE(TestFixture::IsOpen(new_value));
  EXPECT_EQ(owner.get(), TestFixture::Invalid());
}

TYPED_TEST(OwnerTest, ReleaseGivesUpOwnershipWithoutClosing) {
  typename TestFixture::Type raw;
  {
    auto owner = TestFixture::Acquire();
    raw = owner.release();
    EXPECT_FALSE(owner.is_valid());
    EXPECT_EQ(owner.get(), TestFixture::Invalid());
  }
  // Probed after the owner has gone, which shows that its destructor leaves a value alone once it
  // has been given up.
  EXPECT_TRUE(TestFixture::IsOpen(raw));
  // Takes the raw value back into an owner, so that the test does not leak it.
  typename TestFixture::Owner again(raw);
}

TYPED_TEST(OwnerTest, PutReleasesFirstAndOwnsWhatIsWrittenThere) {
  auto owner = TestFixture::Acquire();
  const auto old_value = owner.get();
  // The pointer leads to the owner's own storage, as output parameters need, so it may be used
  // just as long as `owner` lives.
  auto* slot = owner.put();
  // The slot reads as nothing owned, so a call that fails without writing
  // leaves the owner empty.
  EXPECT_EQ(*slot, TestFixture::Invalid());
  EXPECT_FALSE(TestFixture::IsOpen(old_value));

  auto other = TestFixture::Acquire();
  const auto new_value = other.release();
  *slot = new_value;
  // get() sees the written value without a further call; writing through the slot is already
  // taking ownership.
  EXPECT_EQ(owner.get(), new_value);
  owner.reset();
  EXPECT_FALSE(TestFixture::IsOpen(new_value));
}

// INVALID_HANDLE_VALUE is not null, so a UniqueHandle takes it for valid, and a UniqueFileHandle
// does the same with null. is_valid() therefore tells success from failure just when the owner
// type matches the failure value of the call that made the handle.
TEST(HandleOwners, NullAndInvalidHandleValueStayApart) {
  const std::wstring missing = ExecutableFolder() + L"\\no-such-file.bin";
  WIN32_FIND_DATAW found = {};
  const struct {
    const char* name;
    // The calls run while the table is being built. All are meant to fail, so the table holds no
    // handle that would have to be closed.
    HANDLE value;          // what the failing call gave
    HANDLE expected;       // that call's failure value
    bool valid_as_handle;  // as a UniqueHandle (null invalid)
    bool valid_as_file;    // as a UniqueFileHandle (INVALID_HANDLE_VALUE)
  } cases[] = {
      {"CreateFileW of a missing file",
       CreateFileW(missing.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
       INVALID_HANDLE_VALUE, true, false},
      {"FindFirstFileW of a missing file",
       FindFirstFileW(missing.c_str(), &found), INVALID_HANDLE_VALUE, true,
       false},
      {"OpenEventW of a missing event",
       OpenEventW(SYNCHRONIZE, FALSE, L"quillet-base-win-test-no-such-event"),
       nullptr, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.value, c.expected);
    // Neither owner closes the other's failure value; release() keeps the
    // wrongly "valid" one from trying.
    UniqueHandle as_handle(c.value);
    UniqueFileHandle as_file(c.value);
    EXPECT_EQ(as_handle.is_valid(), c.valid_as_handle);
    EXPECT_EQ(as_file.is_valid(), c.valid_as_file);
    as_handle.release();
    as_file.release();
  }
  // This owner's invalid value matches the failure value of FindFirstFileW, so the failed search
  // tests false and needs no release().
  UniqueFindHandle find(FindFirstFileW(missing.c_str(), &found));
  EXPECT_FALSE(find);

  EXPECT_EQ(UniqueHandle().get(), nullptr);
  EXPECT_EQ(UniqueFileHandle().get(), INVALID_HANDLE_VALUE);
  EXPECT_EQ(UniqueFindHandle().get(), INVALID_HANDLE_VALUE);
  // Releasing an empty owner gives its own invalid value, which differs between the two types.
  EXPECT_EQ(UniqueFileHandle().release(), INVALID_HANDLE_VALUE);
  EXPECT_EQ(UniqueHandle().release(), nullptr);
}

TEST(CrtFdOwner, ClosesTheDescriptorAndItsHandle) {
  HANDLE handle = INVALID_HANDLE_VALUE;
  {
    // _wopen reports failure with -1; 0 is a valid descriptor, so the empty owner checked at the
    // end holds -1.
    UniqueCrtFd fd(_wopen(ModulePath().c_str(), _O_RDONLY | _O_BINARY));
    ASSERT_TRUE(fd.is_valid());
    // The handle belongs to the descriptor: closing the descriptor closes it too, so it is just
    // looked at here and gets no owner of its own.
    handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd.get()));
    ASSERT_TRUE(EventKind::IsOpen(handle));
  }
  // Probed through the system handle: the C runtime may report a bad
  // descriptor to its invalid-parameter handler instead of returning.
  EXPECT_FALSE(EventKind::IsOpen(handle));
  EXPECT_EQ(UniqueCrtFd().get(), -1);
}

TEST(ModuleOwner, FreesTheLibraryItLoaded) {
  // A small system library that nothing in this test imports.
  constexpr wchar_t kLibrary[] = L"msimg32.dll";
  // A precondition for the last check: modules are reference-counted, so a library that someone
  // else had loaded would stay after this owner's release.
  ASSERT_EQ(GetModuleHandleW(kLibrary), nullptr);
  {
    UniqueModule module(LoadLibraryW(kLibrary));
    ASSERT_TRUE(module);
    // GetModuleHandleW adds no reference, so asking does not keep the library loaded.
    EXPECT_EQ(GetModuleHandleW(kLibrary), module.get());
    EXPECT_NE(GetProcAddress(module.get(), "AlphaBlend"), nullptr);
  }
  EXPECT_EQ(GetModuleHandleW(kLibrary), nullptr);
}

TEST(GdiScopes, SelectObjectPutsThePreviousObjectBack) {
  UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
  UniqueBitmap bitmap(CreateBitmap(4, 4, 1, 1, nullptr));
  ASSERT_TRUE(dc);
  ASSERT_TRUE(bitmap);
  // A new memory DC already has a small default bitmap selected, so there is an object to put
  // back.
  const HGDIOBJ original = GetCurrentObject(dc.get(), OBJ_BITMAP);
  ASSERT_NE(original, nullptr);
  {
    // The object needs a name: an unnamed temporary would restore the old bitmap at the end of
    // this statement, before the check below.
    const ScopedSelectObject select(dc.get(), bitmap.get());
    EXPECT_EQ(GetCurrentObject(dc.get(), OBJ_BITMAP), bitmap.get());
  }
  EXPECT_EQ(GetCurrentObject(dc.get(), OBJ_BITMAP), original);
  // No longer selected anywhere, so its owner can delete it.
  const HBITMAP raw = bitmap.get();
  bitmap.reset();
  EXPECT_FALSE(IsGdiObject(raw));
}

// Follows one DC through move assignment into an empty owner and then through move construction.
// After each step the source has to test false, so that a single owner is left to give the DC
// back.
TEST(GdiScopes, WindowDcOwnerHandsOverOnMove) {
  UniqueWindowDc screen = GetWindowDcOwned(nullptr);
  ASSERT_TRUE(screen);
  const HDC value = screen.get();
  UniqueWindowDc assigned;
  assigned = std::move(screen);
  EXPECT_EQ(assigned.get(), value);
  EXPECT_FALSE(screen);
  UniqueWindowDc constructed(std::move(assigned));
  EXPECT_EQ(constructed.get(), value);
  EXPECT_FALSE(assigned);
  // A query that needs a live DC, so a positive result shows that neither move has released it.
  EXPECT_GT(GetDeviceCaps(constructed.get(), LOGPIXELSX), 0);
}

// ---- UTF-8 / UTF-16
// ----------------------------------------------------------

constexpr wchar_t kReplacement = 0xFFFD;

TEST(Utf16Conversion, Utf8ToUtf16ExactCases) {
  // Both converters agree on well-formed text and part on malformed text: 61 FF 62 is refused by
  // the strict one and becomes a, U+FFFD, b in the lossy one. U+1F600 takes two UTF-16 units:
  // 1F600 - 10000 = F600, whose upper ten bits 3D give D83D and lower ten bits 200 give DE00.
  const struct {
    const char* name;
    // Some literals are split before the "b", because a hex escape takes in all hexadecimal digits
    // that follow it, and b is one.
    std::string utf8;
    std::optional<std::wstring> strict;  // nullopt: refused
    std::wstring lossy;
  } cases[] = {
      {"empty", "", L"", L""},
      {"ascii", "heartbeat", L"heartbeat", L"heartbeat"},
      {"two, three and four bytes", "caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80",
       std::wstring(L"caf\u00E9 \u65E5 \xD83D\xDE00"),
       std::wstring(L"caf\u00E9 \u65E5 \xD83D\xDE00")},
      {"embedded nul", std::string("a\0b", 3), std::wstring(L"a\0b", 3),
       std::wstring(L"a\0b", 3)},
      {"invalid byte",
       "a\xFF"
       "b",
       std::nullopt, std::wstring{L'a', kReplacement, L'b'}},
      {"stray continuation byte",
       "a\x80"
       "b",
       std::nullopt, std::wstring{L'a', kReplacement, L'b'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8ToUtf16Strict(c.utf8), c.strict);
    EXPECT_EQ(Utf8ToUtf16Lossy(c.utf8), c.lossy);
  }
}

// How many U+FFFD a malformed sequence becomes differs between systems;
// what must hold is that strict refuses it, lossy substitutes it, keeps the
// text around it and never lets the forbidden code point through.
TEST(Utf16Conversion, Utf8ToUtf16MalformedSequences) {
  const struct {
    const char* name;
    std::string utf8;
    // C0 AF, for example, has the payload bits 00000 and 101111, which make 2F, a slash. The NUL
    // is built with a length of 1, since a plain literal would be empty and skip the check.
    std::wstring forbidden;  // what a lax decoder would produce
  } cases[] = {
      {"overlong slash",
       "a\xC0\xAF"
       "b",
       L"/"},
      {"overlong three-byte nul",
       "a\xE0\x80\x80"
       "b",
       std::wstring(1, L'\0')},
      {"encoded high surrogate",
       "a\xED\xA0\x80"
       "b",
       std::wstring(1, 0xD800)},
      {"encoded low surrogate",
       "a\xED\xB0\x80"
       "b",
       std::wstring(1, 0xDC00)},
      {"above U+10FFFF",
       "a\xF4\x90\x80\x80"
       "b",
       L""},
      {"truncated at the end", "a\xE6\x97", L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared first, so that the error code read below cannot be left over from an earlier call.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(Utf8ToUtf16Strict(c.utf8), std::nullopt);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));

    const std::wstring lossy = Utf8ToUtf16Lossy(c.utf8);
    // Ends the test on an empty result, because front() and back() need at least one character.
    ASSERT_FALSE(lossy.empty());
    EXPECT_EQ(lossy.front(), L'a');
    EXPECT_NE(lossy.find(kReplacement), std::wstring::npos);
    // The truncated row has nothing after its bad sequence, so there is no "b" to find again.
    if (c.utf8.back() == 'b') {
      EXPECT_EQ(lossy.back(), L'b');
    }
    // Searching for an empty string succeeds at position 0, so rows without a forbidden text have
    // to be left out.
    if (!c.forbidden.empty()) {
      EXPECT_EQ(lossy.find(c.forbidden), std::wstring::npos);
    }
    // No row holds a valid character above U+FFFF, so any surrogate here comes from bad input.
    // This also covers F4 90 80 80, which has no entry in `forbidden`.
    for (wchar_t unit : lossy) {
      EXPECT_FALSE(unit >= 0xD800 && unit <= 0xDFFF) << "surrogate " << unit;
    }
  }
}

TEST(Utf16Conversion, Utf16ToUtf8Cases) {
  // U+FFFD encoded in UTF-8.
  const std::string replacement = "\xEF\xBF\xBD";
  // In this direction the number of substitutes is fixed: one for each unpaired unit. DE00 D83D
  // holds both halves, but in the wrong order, and so gives two.
  const struct {
    const char* name;
    std::wstring utf16;
    std::optional<std::string> strict;  // nullopt: refused
    std::string lossy;
  } cases[] = {
      {"empty", L"", "", ""},
      {"ascii", L"heartbeat", "heartbeat", "heartbeat"},
      {"two, three and four bytes", L"caf\u00E9 \u65E5 \xD83D\xDE00",
       "caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80",
       "caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80"},
      {"embedded nul", std::wstring(L"a\0b", 3), std::string("a\0b", 3),
       std::string("a\0b", 3)},
      {"lone high surrogate", std::wstring{L'a', 0xD800, L'b'}, std::nullopt,
       "a" + replacement + "b"},
      {"lone low surrogate", std::wstring{L'a', 0xDC00, L'b'}, std::nullopt,
       "a" + replacement + "b"},
      {"high surrogate at the end", std::wstring{L'a', 0xD83D}, std::nullopt,
       "a" + replacement},
      {"pair in the wrong order", std::wstring{0xDE00, 0xD83D}, std::nullopt,
       replacement + replacement},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf16ToUtf8Strict(c.utf16), c.strict);
    EXPECT_EQ(Utf16ToUtf8Lossy(c.utf16), c.lossy);
  }
}

// ---- Module paths
// ------------------------------------------------------------

// What GetModuleFileNameW gives in a buffer big enough for any path.
std::wstring SystemModulePath(HMODULE module) {
  // Long Windows paths reach about 32767 characters, which fit here together with the NUL, so the
  // result is not cut.
  std::vector<wchar_t> buffer(32768);
  const DWORD length = GetModuleFileNameW(module, buffer.data(),
                                          static_cast<DWORD>(buffer.size()));
  // The length leaves out the terminating NUL. It is 0 when the call fails, which gives an empty
  // string.
  return std::wstring(buffer.data(), length);
}

TEST(ModulePath, MatchesTheSystemForTheExecutableAndALibrary) {
  const std::wstring executable = SystemModulePath(nullptr);
  ASSERT_FALSE(executable.empty());
  // Without an argument the path is the executable's, and the executable's own module handle has
  // to give the same.
  EXPECT_EQ(ModulePath(), executable);
  EXPECT_EQ(ModulePath(GetModuleHandleW(nullptr)), executable);

  // The library is loaded in Windows processes anyway, and this call adds no reference, so there
  // is nothing to free.
  const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
  ASSERT_NE(kernel32, nullptr);
  EXPECT_EQ(ModulePath(kernel32), SystemModulePath(kernel32));
}

TEST(ModulePath, ExecutableFolderIsThePathWithoutItsLastPart) {
  const std::wstring executable = SystemModulePath(nullptr);
  const std::wstring folder = ExecutableFolder();
  ASSERT_FALSE(folder.empty());
  // Also makes the index folder.size() valid for the separator check below.
  ASSERT_LT(folder.size(), executable.size());
  EXPECT_EQ(executable.substr(0, folder.size()), folder);
  EXPECT_EQ(executable[folder.size()], L'\\');
  // No separator may follow the first one, which proves that just one part was removed. For
  // C:\t\base_win_test.exe the folder is C:\t, the separator stands at 4 and the name starts at 5.
  EXPECT_EQ(executable.find_first_of(L"\\/", folder.size() + 1),
            std::wstring::npos);
  // Bound to the name of the built test program; renaming that needs a change here.
  EXPECT_EQ(executable.substr(folder.size() + 1), L"base_win_test.exe");
}

TEST(ModulePath, UnknownModuleGivesEmpty) {
  // The address of a local variable is not the base of a loaded module, so the system finds no
  // path for it. The result has to be empty and not the executable's path, which a null module
  // would give.
  int not_a_module = 0;
  EXPECT_EQ(ModulePath(reinterpret_cast<HMODULE>(&not_a_module)), L"");
}

// ---- System functions ------------------------------------------------------

// `path` in lower case, for comparing paths as Windows does.
std::wstring LowerPath(std::wstring path) {
  CharLowerBuffW(path.data(), static_cast<DWORD>(path.size()));
  return path;
}

TEST(SystemFunction, TakesTheLibraryFromTheSystemFolderAndKeepsIt) {
  // A system library that nothing in this test loads otherwise.
  constexpr wchar_t kLibrary[] = L"dwmapi.dll";
  ASSERT_EQ(GetModuleHandleW(kLibrary), nullptr);
  using IsCompositionEnabled = HRESULT(WINAPI*)(BOOL*);
  void* address = nullptr;
  {
    const SystemFunction<IsCompositionEnabled> function(
        kLibrary, "DwmIsCompositionEnabled");
    ASSERT_TRUE(function);
    EXPECT_EQ(function.error(), static_cast<DWORD>(ERROR_SUCCESS));
    address = reinterpret_cast<void*>(function.get());
  }
  // Still loaded once the object is gone: the pointer stays valid.
  const HMODULE module = GetModuleHandleW(kLibrary);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(address, reinterpret_cast<void*>(
                         GetProcAddress(module, "DwmIsCompositionEnabled")));
  std::wstring system(MAX_PATH, L'\0');
  system.resize(GetSystemDirectoryW(system.data(), MAX_PATH));
  ASSERT_FALSE(system.empty());
  EXPECT_EQ(LowerPath(ModulePath(module)),
            LowerPath(system + L"\\" + kLibrary));
}

TEST(SystemFunction, MissingFunctionOrLibraryGivesNullAndWhy) {
  const struct {
    const char* name;
    const wchar_t* library;
    const char* function;
    DWORD error;
  } cases[] = {
      {"no such function", L"msimg32.dll", "QuilletNoSuchFunction",
       ERROR_PROC_NOT_FOUND},
      {"no such library", L"quillet_no_such_library.dll", "AlphaBlend",
       ERROR_MOD_NOT_FOUND},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const SystemFunction<FARPROC> function(row.library, row.function);
    EXPECT_FALSE(function);
    EXPECT_EQ(function.get(), nullptr);
    EXPECT_EQ(function.error(), row.error);
    // A library without the function is not kept.
    EXPECT_EQ(GetModuleHandleW(row.library), nullptr);
  }
}

}  // namespace
}  // namespace win
}  // namespace quillet
