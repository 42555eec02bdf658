// The native half of the platform helpers: UTF-8 conversion to and from
// wide strings that hold one code point per element (wchar_t has 32 bits
// here), over the one UTF-8 decoder (base/utf8.h); the folder that stands
// in for the local application-data folder, and one folder level. The
// conversions keep the Windows build's policies: the lossy forms put U+FFFD in
// place of each bad sequence, the strict form refuses.
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "base/platform_util.h"
#include "base/utf8.h"

namespace firebase {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(char32_t code_point, std::string* out) {
  if (code_point < 0x80) {
    out->push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (code_point >> 6)));
    out->push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else if (code_point < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (code_point >> 12)));
    out->push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (code_point >> 18)));
    out->push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
}

}  // namespace

std::wstring Utf8ToNative(const std::string& input) {
  std::wstring output;
  output.reserve(input.size());
  for (size_t pos = 0; pos < input.size();) {
    output.push_back(static_cast<wchar_t>(
        quillet::DecodeUtf8Sequence(input, &pos).value_or(kReplacement)));
  }
  return output;
}

std::optional<std::wstring> Utf8ToNativeStrict(const std::string& input) {
  std::wstring output;
  output.reserve(input.size());
  for (size_t pos = 0; pos < input.size();) {
    const std::optional<char32_t> code_point =
        quillet::DecodeUtf8Sequence(input, &pos);
    if (!code_point) return std::nullopt;
    output.push_back(static_cast<wchar_t>(*code_point));
  }
  return output;
}

std::string NativeToUtf8(const wchar_t* input, size_t length,
                         std::string* /*out_error*/) {
  // Lossy conversion never fails here: surrogates (which a string of code
  // points holds only unpaired) and values beyond U+10FFFF are substituted.
  std::string output;
  if (input == nullptr) return output;
  output.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    const uint32_t value = static_cast<uint32_t>(input[i]);
    const bool valid = value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
    AppendUtf8(valid ? static_cast<char32_t>(value) : kReplacement, &output);
  }
  return output;
}

}  // namespace firebase

namespace quillet {
namespace {

// A non-empty environment variable, or null.
const char* Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0' ? value : nullptr;
}

// The folder that stands in for the local application-data folder:
// QUILLET_DATA_DIR, else the XDG data folder. Empty when none can be told.
std::string DataFolder() {
  if (const char* folder = Variable("QUILLET_DATA_DIR")) return folder;
  const char* xdg = Variable("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') return xdg;
  if (const char* home = Variable("HOME")) {
    return std::string(home) + "/.local/share";
  }
  return std::string();
}

// Creates every missing level of the absolute or relative folder `path`.
bool MakeDirectories(const std::wstring& path, std::string* out_error) {
  for (size_t slash = path.find(L'/', 1); slash != std::wstring::npos;
       slash = path.find(L'/', slash + 1)) {
    if (path[slash - 1] == L'/') continue;
    if (!firebase::MakeDirectory(path.substr(0, slash), out_error)) {
      return false;
    }
  }
  return firebase::MakeDirectory(path, out_error);
}

}  // namespace

std::wstring LocalAppDataFolder(std::string* out_error) {
  const std::string folder = DataFolder();
  if (folder.empty()) {
    if (out_error != nullptr) {
      *out_error =
          "Failed to find the local application data directory (neither "
          "QUILLET_DATA_DIR, XDG_DATA_HOME nor HOME is set)";
    }
    return std::wstring();
  }
  std::wstring path = firebase::Utf8ToNative(folder);
  // Unlike the Windows folder, the XDG data folder need not exist yet.
  if (!MakeDirectories(path, out_error)) return std::wstring();
  return path;
}

namespace internal {

CreateFolderResult CreateFolder(const std::wstring& path) {
  const std::string path_utf8 = firebase::NativeToUtf8(path);
  if (path_utf8.empty()) return CreateFolderResult::kFailed;
  if (mkdir(path_utf8.c_str(), 0777) == 0) return CreateFolderResult::kFolder;
  if (errno != EEXIST) return CreateFolderResult::kFailed;
  struct stat status;
  if (stat(path_utf8.c_str(), &status) != 0) {
    return CreateFolderResult::kFailed;
  }
  return S_ISDIR(status.st_mode) ? CreateFolderResult::kFolder
                                 : CreateFolderResult::kNotAFolder;
}

}  // namespace internal
}  // namespace quillet
