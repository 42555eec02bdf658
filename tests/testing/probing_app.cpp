// An application (data/app.so) that loads a library by bare name at run
// time, as applications do for optional parts: the library-search tests
// check that such a load does not find planted_library.dll in the working
// folder or on PATH. It reports "planted_library.dll loaded" or
// "planted_library.dll not found" on standard output, then closes the main
// window.
#include <windows.h>

#include <cstdio>

#include "embedding/app_interface.h"

extern "C" __declspec(dllexport) int QuilletAppMain(
    const QuilletEngineApi* engine, int, const char* const*) {
  const HMODULE library = LoadLibraryW(L"planted_library.dll");
  std::puts(library != nullptr ? "planted_library.dll loaded"
                               : "planted_library.dll not found");
  std::fflush(stdout);
  if (library != nullptr) FreeLibrary(library);
  // Asked again until the view sits in the main window and the close comes.
  while (!engine->wait_for_stop(engine->engine, 50)) {
    engine->close_window(engine->engine);
  }
  return 0;
}
