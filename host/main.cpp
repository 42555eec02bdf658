// Process entry of Quillet: console, COM, the engine project with the
// command-line arguments, the main window, and the message loop.
#include <windows.h>

#include <objbase.h>

#include "embedding/windows/engine_project.h"
#include "host/flutter_window.h"
#include "host/utils.h"

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
  // Libraries loaded by name from now on come from the executable's folder
  // and the system folders only, never from the working directory or PATH.
  // The plugin libraries beside the executable are load-time imports and
  // were found before this runs.
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);

  // Output goes to the console of a parent (a command prompt) when there is
  // one; a debugger gets a console of its own.
  if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) {
    OpenConsole();
  }

  // Plugins may use COM; its result is not needed here.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  flutter::EngineProject project(L"data");
  project.dart_entrypoint_arguments = ReadCommandLineArguments();

  int exit_code = 1;
  {
    FlutterWindow window(project);
    const Win32Window::Point origin{10, 10};
    const Win32Window::Size size{1280, 720};
    if (window.Create(L"Quillet", origin, size)) {
      window.SetQuitOnClose(true);
      MSG message;
      while (GetMessageW(&message, nullptr, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
      CoUninitialize();
      exit_code = 0;
    }
    // The window object goes here: the engine is shut down, the native
    // window destroyed and the window class unregistered.
  }
  return exit_code;
}
