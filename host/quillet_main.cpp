// Process entry of Quillet. The top-level window and the engine come with
// the host; until then the program reports through the app core's log that
// it has nothing to show, and ends.
#include <windows.h>

#include "app/log.h"

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
  firebase::LogWarning("Quillet has no window yet: the host is not built.");
  return 0;
}
