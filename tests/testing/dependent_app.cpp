// An application (data/app.so) that imports a library it does not ship
// beside itself (planted_library.dll): the library-search tests check that
// the engine does not look for it in the working folder. Should it load
// after all, it closes the main window at once so that the run ends.
#include "embedding/app_interface.h"

extern "C" __declspec(dllimport) int PlantedLibraryValue();

extern "C" __declspec(dllexport) int QuilletAppMain(
    const QuilletEngineApi* engine, int, const char* const*) {
  // Asked again until the view sits in the main window and the close comes.
  while (!engine->wait_for_stop(engine->engine, 50)) {
    engine->close_window(engine->engine);
  }
  return PlantedLibraryValue() == 1 ? 0 : 1;
}
