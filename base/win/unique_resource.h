// Owners of Windows resources: one small move-only type per kind of
// resource, so that every handle, module, buffer, GDI object, device
// context and C runtime descriptor has an owner from the line that acquires
// it.
//
// Each owner spells out its invalid value: CreateFileW, FindFirstFileW and
// CreateToolhelp32Snapshot fail with INVALID_HANDLE_VALUE, while most other
// kernel calls (CreateEventW, CreateProcessW's handles, OpenProcess ...) fail
// with null. UniqueHandle and UniqueFileHandle keep the two apart: each
// treats only its own invalid value as "nothing owned", so the wrong one is
// never closed and a failure is never mistaken for a handle.
//
// Moving an owner hands the resource over and leaves the source empty; a
// move assignment and reset() release what the target held before. The
// owners hold no other state; any thread may use an owner it has.
#ifndef QUILLET_BASE_WIN_UNIQUE_RESOURCE_H_
#define QUILLET_BASE_WIN_UNIQUE_RESOURCE_H_

#include <windows.h>

#include <io.h>
#include <objbase.h>

#include <utility>

namespace quillet {
namespace win {

// The generic owner. `Traits` gives the resource type (`Type`), its invalid
// value (`Invalid()`) and how to release it (`Close(value)`).
template <typename Traits>
class UniqueResource {
 public:
  using Type = typename Traits::Type;

  UniqueResource() noexcept = default;
  // Takes ownership of `value` (which may be the invalid value).
  explicit UniqueResource(Type value) noexcept : value_(value) {}
  ~UniqueResource() { reset(); }

  UniqueResource(UniqueResource&& other) noexcept : value_(other.release()) {}
  UniqueResource& operator=(UniqueResource&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueResource(const UniqueResource&) = delete;
  UniqueResource& operator=(const UniqueResource&) = delete;

  Type get() const noexcept { return value_; }
  bool is_valid() const noexcept { return value_ != Traits::Invalid(); }
  explicit operator bool() const noexcept { return is_valid(); }

  // Gives up ownership without releasing; the owner is empty afterwards.
  Type release() noexcept { return std::exchange(value_, Traits::Invalid()); }
  // Releases what was owned and takes `value` instead. Resetting to the
  // value already owned keeps it open.
  void reset(Type value = Traits::Invalid()) noexcept {
    Type old = std::exchange(value_, value);
    if (old != Traits::Invalid() && old != value) Traits::Close(old);
  }
  // For calls that hand a new resource back through an out-parameter:
  // releases what was owned and returns the address to fill.
  Type* put() noexcept {
    reset();
    return &value_;
  }

 private:
  Type value_ = Traits::Invalid();
};

namespace internal {

struct HandleTraits {
  using Type = HANDLE;
  static Type Invalid() noexcept { return nullptr; }
  static void Close(Type value) noexcept { ::CloseHandle(value); }
};

struct FileHandleTraits {
  using Type = HANDLE;
  static Type Invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static void Close(Type value) noexcept { ::CloseHandle(value); }
};

struct FindHandleTraits {
  using Type = HANDLE;
  static Type Invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static void Close(Type value) noexcept { ::FindClose(value); }
};

struct ModuleTraits {
  using Type = HMODULE;
  static Type Invalid() noexcept { return nullptr; }
  static void Close(Type value) noexcept { ::FreeLibrary(value); }
};

struct RegistryKeyTraits {
  using Type = HKEY;
  static Type Invalid() noexcept { return nullptr; }
  static void Close(Type value) noexcept { ::RegCloseKey(value); }
};

template <typename T>
struct LocalBufferTraits {
  using Type = T;
  static Type Invalid() noexcept { return nullptr; }
  static void Close(Type value) noexcept { ::LocalFree(value); }
};

template <typename T>
struct CoTaskMemBufferTraits {
  using Type = T;
  static Type Invalid() noexcept { return nullptr; }
  static void Close(Type value) noexcept { ::CoTaskMemFree(value); }
};

template <typename T>
struct GdiObjectTraits {
  using Type = T;
  static Type Invalid() noexcept { return nullptr; }
  static void Close(Type value) noexcept { ::DeleteObject(value); }
};

struct CrtFdTraits {
  using Type = int;
  static Type Invalid() noexcept { return -1; }
  static void Close(Type value) noexcept { ::_close(value); }
};

struct MemoryDcTraits {
  using Type = HDC;
  static Type Invalid() noexcept { return nullptr; }
  static void Close(Type value) noexcept { ::DeleteDC(value); }
};

}  // namespace internal

// A kernel handle whose calls fail with null (events, processes, threads,
// mutexes, semaphores, pipes, jobs).
using UniqueHandle = UniqueResource<internal::HandleTraits>;
// A handle whose calls fail with INVALID_HANDLE_VALUE (CreateFileW,
// CreateToolhelp32Snapshot).
using UniqueFileHandle = UniqueResource<internal::FileHandleTraits>;
// A FindFirstFileW search, closed with FindClose.
using UniqueFindHandle = UniqueResource<internal::FindHandleTraits>;
// A module loaded with LoadLibrary*, freed with FreeLibrary. Never put
// GetModuleHandle's result here: that reference is not counted.
using UniqueModule = UniqueResource<internal::ModuleTraits>;
// An opened registry key (RegOpenKeyExW, RegCreateKeyExW).
using UniqueRegistryKey = UniqueResource<internal::RegistryKeyTraits>;
// Memory the system allocated with LocalAlloc (CommandLineToArgvW,
// FormatMessageW with FORMAT_MESSAGE_ALLOCATE_BUFFER).
template <typename T>
using UniqueLocalBuffer = UniqueResource<internal::LocalBufferTraits<T>>;
// Memory the system allocated with CoTaskMemAlloc (SHGetKnownFolderPath).
template <typename T>
using UniqueCoTaskMemBuffer =
    UniqueResource<internal::CoTaskMemBufferTraits<T>>;
// A GDI object (bitmap, font, brush, pen, region), deleted with
// DeleteObject. Select it out of every DC before the owner goes.
template <typename T>
using UniqueGdiObject = UniqueResource<internal::GdiObjectTraits<T>>;
using UniqueBitmap = UniqueGdiObject<HBITMAP>;
using UniqueFont = UniqueGdiObject<HFONT>;
using UniqueBrush = UniqueGdiObject<HBRUSH>;
// A C runtime file descriptor (_wopen, _dup), closed with _close; -1 is
// its invalid value, as on POSIX.
using UniqueCrtFd = UniqueResource<internal::CrtFdTraits>;
// A DC made with CreateCompatibleDC or CreateDCW, deleted with DeleteDC.
using UniqueMemoryDc = UniqueResource<internal::MemoryDcTraits>;

// A window's DC from GetDC/GetWindowDC, given back with ReleaseDC. Keeps the
// window it came from, which ReleaseDC needs.
class UniqueWindowDc {
 public:
  UniqueWindowDc() noexcept = default;
  // Takes `dc`, which GetDC(`window`) or GetWindowDC(`window`) returned;
  // `window` may be null for the screen's DC.
  UniqueWindowDc(HWND window, HDC dc) noexcept : window_(window), dc_(dc) {}
  ~UniqueWindowDc() { reset(); }

  UniqueWindowDc(UniqueWindowDc&& other) noexcept
      : window_(other.window_), dc_(std::exchange(other.dc_, nullptr)) {}
  UniqueWindowDc& operator=(UniqueWindowDc&& other) noexcept {
    if (this != &other) {
      reset();
      window_ = other.window_;
      dc_ = std::exchange(other.dc_, nullptr);
    }
    return *this;
  }
  UniqueWindowDc(const UniqueWindowDc&) = delete;
  UniqueWindowDc& operator=(const UniqueWindowDc&) = delete;

  HDC get() const noexcept { return dc_; }
  bool is_valid() const noexcept { return dc_ != nullptr; }
  explicit operator bool() const noexcept { return is_valid(); }

  void reset() noexcept {
    if (dc_ != nullptr) ::ReleaseDC(window_, std::exchange(dc_, nullptr));
  }

 private:
  HWND window_ = nullptr;
  HDC dc_ = nullptr;
};

// The screen's DC or `window`'s client-area DC, owned from the call.
inline UniqueWindowDc GetWindowDcOwned(HWND window) {
  return UniqueWindowDc(window, ::GetDC(window));
}

// A BeginPaint/EndPaint pair for one WM_PAINT: paints inside the object's
// life. Not movable: EndPaint needs the PAINTSTRUCT at its address.
class ScopedPaint {
 public:
  explicit ScopedPaint(HWND window) noexcept
      : window_(window), dc_(::BeginPaint(window, &paint_)) {}
  ~ScopedPaint() { ::EndPaint(window_, &paint_); }

  ScopedPaint(const ScopedPaint&) = delete;
  ScopedPaint& operator=(const ScopedPaint&) = delete;

  HDC dc() const noexcept { return dc_; }
  const PAINTSTRUCT& paint() const noexcept { return paint_; }

 private:
  HWND window_;
  PAINTSTRUCT paint_{};
  HDC dc_;
};

// Selects `object` into `dc` and selects the previous object back when it
// goes, so that a GDI object owner can delete what it holds. Not for
// regions: their SelectObject returns a region kind, not the previous object.
class ScopedSelectObject {
 public:
  ScopedSelectObject(HDC dc, HGDIOBJ object) noexcept
      : dc_(dc), previous_(::SelectObject(dc, object)) {}
  ~ScopedSelectObject() {
    if (previous_ != nullptr && previous_ != HGDI_ERROR) {
      ::SelectObject(dc_, previous_);
    }
  }

  ScopedSelectObject(const ScopedSelectObject&) = delete;
  ScopedSelectObject& operator=(const ScopedSelectObject&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

}  // namespace win
}  // namespace quillet

#endif  // QUILLET_BASE_WIN_UNIQUE_RESOURCE_H_
