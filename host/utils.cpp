#include "host/utils.h"

#include <windows.h>

#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <iostream>

#include "base/win/unique_resource.h"
#include "base/win/utf16.h"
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
  const quillet::win::UniqueLocalBuffer<wchar_t**> argv(
      CommandLineToArgvW(GetCommandLineW(), &argc));
  if (!argv) return std::vector<std::string>();

  std::vector<std::string> arguments;
  // Element 0 is the program itself.
  for (int i = 1; i < argc; ++i) arguments.push_back(ToUtf8(argv.get()[i]));
  return arguments;
}

std::string ToUtf8(const wchar_t* utf16_string) {
  if (utf16_string == nullptr) return std::string();
  return quillet::win::Utf16ToUtf8Strict(utf16_string).value_or(std::string());
}
