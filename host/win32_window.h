// Win32Window: the base class of the application's top-level window.
//
// It registers the window class "FLUTTER_RUNNER_WIN32_WINDOW", creates a
// window whose position and size are given in logical pixels and scaled by
// the DPI of the monitor it opens on, follows the system's light or dark app
// theme, keeps one child window (the Flutter view) filling its client area,
// and posts the quit message when it is destroyed if asked to.
//
// Everything runs on the thread that created the window and runs its message
// loop. The live-object count and the class registration are not locked.
#ifndef QUILLET_HOST_WIN32_WINDOW_H_
#define QUILLET_HOST_WIN32_WINDOW_H_

#include <windows.h>

#include <string>

class Win32Window {
 public:
  struct Point {
    unsigned int x;
    unsigned int y;
  };
  struct Size {
    unsigned int width;
    unsigned int height;
  };

  Win32Window();
  virtual ~Win32Window();

  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  // Destroys any window this object had, then creates a hidden top-level
  // window titled `title` at `origin` with `size`, both in logical pixels
  // scaled by the DPI of the monitor nearest to `origin`. True when the
  // window exists and OnCreate succeeded.
  bool Create(const std::wstring& title, const Point& origin, const Size& size);

  // Shows the window in its normal state.
  bool Show();

  // OnDestroy, then destroys the native window if there is one; the last
  // live object to go also unregisters the window class.
  void Destroy();

  // Makes `content` the child window that fills the client area and gives it
  // the keyboard focus.
  void SetContent(HWND content);

  HWND GetHandle() const { return window_handle_; }

  // When set, destroying the window posts the quit message.
  void SetQuitOnClose(bool quit_on_close) { quit_on_close_ = quit_on_close; }

  // The client rectangle of the window.
  RECT ClientArea() const;

  // Sets the window's frame to the app theme in the registry (dark when
  // "AppsUseLightTheme" is 0); changes nothing when the value cannot be read.
  static void ApplySystemTheme(HWND window);

  // The function that sets the dark-frame window attribute. Wine cannot read
  // the attribute back, so tests replace it to observe the call; null
  // restores the system's DwmSetWindowAttribute.
  using WindowAttributeSetter = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
  static void SetWindowAttributeSetterForTesting(WindowAttributeSetter setter);

  // Number of live Win32Window objects.
  static int active_window_count();

 protected:
  // Handles a message of this window; the base's cases return 0, every other
  // message goes to DefWindowProcW.
  virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam,
                                LPARAM lparam);

  // Called at the end of Create; returning false makes Create fail.
  virtual bool OnCreate();

  // Called by Destroy before the native window goes.
  virtual void OnDestroy();

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam,
                                     LPARAM lparam);

  bool quit_on_close_ = false;
  HWND window_handle_ = nullptr;
  HWND child_content_ = nullptr;
};

#endif  // QUILLET_HOST_WIN32_WINDOW_H_
