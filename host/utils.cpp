#include "host/utils.h"

#include <windows.h>

#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <iostream>

#include "embedding/flutter_windows.h"

void OpenConsole() {
  if (!AllocConsole()) return;
  FILE* unused = nullptr;
  if (freopen_s(&unused, "CONOUT$", "w", stdout) != 0) {
    _dup2(_fileno(stdout), 1);
  }
  // On failure standard error follows standard output's descriptor.
  if (freopen_s(&unused, "CONOUT$", "w", stderr) != 0) {
    _dup2(_fileno(stdout), 2);
  }
  std::ios::sync_with_stdio(true);
  FlutterDesktopResyncOutputStreams();
}

std::vector<std::string> ReadCommandLineArguments() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr) return std::vector<std::string>();

  std::vector<std::string> arguments;
  // Element 0 is the program itself.
  for (int i = 1; i < argc; ++i) arguments.push_back(ToUtf8(argv[i]));
  LocalFree(argv);
  return arguments;
}

std::string ToUtf8(const wchar_t* utf16_string) {
  if (utf16_string == nullptr) return std::string();
  const int length_with_nul =
      WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16_string, -1,
                          nullptr, 0, nullptr, nullptr);
  const int target_length = length_with_nul - 1;
  if (length_with_nul == 0 || target_length == 0) return std::string();

  std::string utf8_string(target_length, '\0');
  const int converted =
      WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16_string,
                          static_cast<int>(wcslen(utf16_string)),
                          &utf8_string[0], target_length, nullptr, nullptr);
  if (converted == 0) return std::string();
  return utf8_string;
}
