// Folder and string helpers of the heartbeat subsystem.
//
// AppDataDir finds the user's local application-data folder
// (LocalAppDataFolder) and creates a folder below it with MakeDirectory;
// their checks, messages and joining are portable (platform_util.cpp), the
// system calls per platform. Utf8ToNative, Utf8ToNativeStrict and
// NativeToUtf8 convert between the UTF-8 text used everywhere in the app
// core and the UTF-16 text of the Windows wide calls
// (platform_util_windows.cpp, through the system's conversion). The native
// build's wide strings hold one code point per element
// (platform_util_posix.cpp, over base/utf8.h's decoder); the policies are
// the same. All are stateless and may run on any thread.
//
// Failures give an empty (or false) result. Where a function takes an error
// text (optional, may be null) it writes one message there on failure and
// leaves it untouched on success. Nothing here logs or throws.
#ifndef QUILLET_BASE_PLATFORM_UTIL_H_
#define QUILLET_BASE_PLATFORM_UTIL_H_

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace firebase {

// Returns the UTF-8 path of the folder `app_name` (UTF-8; "/" separates
// nested levels, a backslash is refused) below the local application-data
// folder, creating each level that is missing. The shell's path is kept as
// the shell gives it (backslashes); every level below it is joined with "/".
// A name made only of "/" gives the local application-data folder itself.
// Returns an empty string on failure; folders created before the failing
// level stay.
std::string AppDataDir(const char* app_name, std::string* out_error = nullptr);

// Creates the folder `path` (one level). True when a folder of that name
// exists afterwards, also when it existed before (a link or junction that
// leads to a folder counts as one). On failure the error text is "Could not
// create directory " and the path in UTF-8, followed by ": non-directory
// already exists" when something else has that name.
bool MakeDirectory(const std::wstring& path, std::string* out_error = nullptr);

// UTF-8 to UTF-16. Bytes that are not valid UTF-8 are substituted by the
// system, not refused. Empty for empty input or when the system cannot
// convert at all.
std::wstring Utf8ToNative(const std::string& input);

// UTF-8 to UTF-16, refusing input that is not valid UTF-8 (overlong forms,
// encoded surrogates, code points above U+10FFFF, stray or missing
// continuation bytes): nullopt then. Empty input gives an empty string.
std::optional<std::wstring> Utf8ToNativeStrict(const std::string& input);

// UTF-16 (`length` units at `input`) to UTF-8; unpaired surrogates are
// substituted. Empty for empty input or on failure. On Windows the error
// text is "NativeToUtf8 failed with code " and the last-error code when the
// system cannot tell the length, or "NativeToUtf8 failed: WideCharToMultiByte
// returned " and its count when the conversion disagrees with that length.
std::string NativeToUtf8(const wchar_t* input, size_t length,
                         std::string* out_error = nullptr);
inline std::string NativeToUtf8(const std::wstring& input,
                                std::string* out_error = nullptr) {
  return NativeToUtf8(input.data(), input.size(), out_error);
}

// The non-empty runs of characters between `delimiter`s, in order: leading,
// trailing and repeated delimiters give no empty pieces.
std::vector<std::string> SplitString(const std::string& input, char delimiter);

#if defined(_WIN32)
namespace internal {

// WideCharToMultiByte's parameters, as NativeToUtf8 calls it.
using WideToMultiByteFunction = int (*)(unsigned int code_page,
                                        unsigned long flags,
                                        const wchar_t* input, int input_length,
                                        char* output, int output_size,
                                        const char* default_char,
                                        int* used_default);
// For tests: makes NativeToUtf8 call `function` instead of the system, so
// that its two calls can be made to disagree, which the system never does
// on demand; null puts the system back. Returns the previous function (null
// for the system's). Only while no other thread converts.
WideToMultiByteFunction SetWideToMultiByteForTesting(
    WideToMultiByteFunction function);

}  // namespace internal
#endif

}  // namespace firebase

namespace quillet {

// The user's local application-data folder, under which AppDataDir makes
// its folders: on Windows the shell's FOLDERID_LocalAppData, as the shell
// gives it (backslashes). Natively QUILLET_DATA_DIR (tests point it at a
// folder of their own), else the XDG data folder ($XDG_DATA_HOME when
// absolute, else $HOME/.local/share), created when missing. Empty on
// failure, with the reason in the error text; empty without one when the
// shell reports an empty path.
std::wstring LocalAppDataFolder(std::string* out_error = nullptr);

namespace internal {

// The back ends' half of firebase::MakeDirectory, which words the message.
enum class CreateFolderResult {
  kFolder,      // created, or a folder was there already
  kNotAFolder,  // something else has that name
  kFailed,      // any other failure
};
CreateFolderResult CreateFolder(const std::wstring& path);

}  // namespace internal
}  // namespace quillet

#endif  // QUILLET_BASE_PLATFORM_UTIL_H_
