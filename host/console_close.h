// Ends the program on its console's control events the way a user's close
// of the main window does.
//
// Started from a command prompt, the process attaches to that console, and
// Ctrl+C, Ctrl+Break or closing the console would end it at once, without
// stopping the engine. While installed, the handler here posts WM_CLOSE to
// the main window instead, so the engine shuts down, the message loop ends
// and the exit code is that of a normal close. Closing the console gives
// the process only a few seconds: the handler waits (bounded) for the main
// thread, whose exit ends the process first.
//
// Install and Remove run on the main thread, the thread that runs the
// window's message loop. The handler runs on a thread the system starts.
#ifndef QUILLET_HOST_CONSOLE_CLOSE_H_
#define QUILLET_HOST_CONSOLE_CLOSE_H_

#include <windows.h>

namespace quillet {
namespace host {

// Closes `window` on Ctrl+C, Ctrl+Break and the console's close from now
// on; the calling thread is taken as the main thread.
void InstallConsoleCloseHandler(HWND window);

// Leaves the console's events to the system again. Once the message loop
// has ended.
void RemoveConsoleCloseHandler();

// The handler: TRUE when it has closed the main window for `event`, FALSE
// (the system's default, ending the process) for other events or when no
// window is installed or it cannot be posted to. For the console's close it
// returns once the main thread has ended, or after 30 seconds.
BOOL WINAPI HandleConsoleEvent(DWORD event);

}  // namespace host
}  // namespace quillet

#endif  // QUILLET_HOST_CONSOLE_CLOSE_H_
