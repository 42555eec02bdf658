/*
 * Draws a title bar and body text with GDI into a bitmap and copies that bitmap to a child window.
 * Creating the window ties it to its object through the window's user data, and WindowProc then
 * passes messages on to HandleMessage. SetText and ReloadFonts change what RenderFrame reads and
 * go through DrawFrame, which renders at once; a resize just marks the frame stale, and Paint
 * renders it when the window is next drawn. RenderFrame updates the bitmap and its recorded size
 * together, and Paint relies on the two matching.
 */
#include "embedding/dll/view.h"

#include <utility>

#include "base/win/utf16.h"
#include "embedding/dll/util.h"

namespace quillet {
namespace embedder {

namespace {

using quillet::win::ScopedPaint;
using quillet::win::ScopedSelectObject;
using quillet::win::UniqueBrush;
using quillet::win::UniqueMemoryDc;
using quillet::win::UniqueWindowDc;

constexpr COLORREF kBackgroundColor = RGB(0xFA, 0xFA, 0xFA);
constexpr COLORREF kTitleBarColor = RGB(0x19, 0x76, 0xD2);
constexpr COLORREF kTitleTextColor = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kBodyTextColor = RGB(0x21, 0x21, 0x21);

// Sizes in points at 96 DPI, scaled by the view's DPI.
constexpr int kTitlePoints = 16;
constexpr int kBodyPoints = 11;
// Pixels at 96 DPI, while the font sizes above are points of 1/72 inch. At 144 DPI the bar is 56 *
// 144 / 96 = 84 pixels high and the margin 24.
constexpr int kTitleBarHeight = 56;
constexpr int kMargin = 16;

// "\n" and "\r\n" both end a line; DrawText wants CRLF.
std::wstring ToCrlf(const std::wstring& text) {
  std::wstring result;
  result.reserve(text.size() + text.size() / 16);
  for (wchar_t c : text) {
    // Dropping each "\r" and putting one back before each "\n" keeps existing CRLFs from doubling:
    // "a\r\nb\nc" becomes "a\r\nb\r\nc".
    if (c == L'\r') continue;
    if (c == L'\n') result += L'\r';
    result += c;
  }
  return result;
}

UINT DpiOf(HWND hwnd) {
  return DpiForMonitor(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST));
}

}  // namespace

View::View(int width, int height, std::function<void()> on_frame)
    : on_frame_(std::move(on_frame)) {
  static const ATOM view_class =
      RegisterEmbeddingClass(kViewClassName, View::WindowProc);
  if (view_class == 0) return;
  // The message-only parent keeps the child out of sight until the host
  // adopts it with SetParent.
  hwnd_ = CreateWindowExW(0, kViewClassName, L"",
                          WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0,
                          width > 0 ? width : 0, height > 0 ? height : 0,
                          HWND_MESSAGE, nullptr, EmbeddingModule(), this);
  // The fonts need the window's monitor for their DPI, so they come after it. Messages sent during
  // creation find no fonts yet.
  if (hwnd_ != nullptr) CreateFonts();
}

View::~View() {
  if (hwnd_ != nullptr) {
    // DestroyWindow sends its messages before it returns; with the link cut, they go to
    // DefWindowProcW and not to an object that is being destroyed.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
  // The back buffer and the fonts go with their owners, after the window.
}

void View::DrawFrame() {
  if (hwnd_ == nullptr) return;
  RenderFrame();
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void View::SetText(const std::string& text_utf8) {
  // Strict, as before: text that is not valid UTF-8 shows as nothing.
  std::wstring text =
      quillet::win::Utf8ToUtf16Strict(text_utf8).value_or(std::wstring());
  const size_t line_end = text.find(L'\n');
  if (line_end == std::wstring::npos) {
    title_ = text;
    body_.clear();
  } else {
    title_ = text.substr(0, line_end);
    // "Title\r\nOne\nTwo" is cut at the "\n", index 6, which leaves "Title\r"; the "\r" goes here,
    // and the body becomes "One\r\nTwo".
    if (!title_.empty() && title_.back() == L'\r') title_.pop_back();
    body_ = ToCrlf(text.substr(line_end + 1));
  }
  DrawFrame();
}

void View::ReloadFonts() {
  DeleteFonts();
  CreateFonts();
  DrawFrame();
}

void View::CreateFonts() {
  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = sizeof(metrics);
  LOGFONTW face = {};
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics,
                            0)) {
    face = metrics.lfMessageFont;
  } else {
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(face), &face);
  }
  const int dpi = static_cast<int>(DpiOf(hwnd_));
  face.lfWidth = 0;
  face.lfQuality = CLEARTYPE_QUALITY;
  // A negative height asks for the character height without internal leading. At 96 DPI 11 points
  // give 11 * 96 / 72, rounded to 15 pixels; at 144 DPI, 22.
  face.lfHeight = -MulDiv(kBodyPoints, dpi, 72);
  face.lfWeight = FW_NORMAL;
  body_font_.reset(CreateFontIndirectW(&face));
  face.lfHeight = -MulDiv(kTitlePoints, dpi, 72);
  face.lfWeight = FW_SEMIBOLD;
  title_font_.reset(CreateFontIndirectW(&face));
}

void View::DeleteFonts() {
  title_font_.reset();
  body_font_.reset();
}

void View::RenderFrame() {
  RECT client = {};
  GetClientRect(hwnd_, &client);
  const SIZE size = {client.right - client.left, client.bottom - client.top};
  // The screen DC is given back before the frame is reported.
  {
    const UniqueWindowDc screen = quillet::win::GetWindowDcOwned(nullptr);
    if (!frame_ || size.cx != frame_size_.cx || size.cy != frame_size_.cy) {
      frame_.reset();
      if (size.cx > 0 && size.cy > 0) {
        // Made from the screen DC because a new memory DC holds a monochrome bitmap, and a bitmap
        // compatible with that would have no colours.
        frame_.reset(CreateCompatibleBitmap(screen.get(), size.cx, size.cy));
      }
      // An empty client area or a failed allocation records 0 x 0, so after a failure the next
      // Paint sees a size mismatch and tries again.
      frame_size_ = frame_ ? size : SIZE{0, 0};
    }
    if (frame_) {
      // The bitmap is selected out again before the DC goes.
      const UniqueMemoryDc dc(CreateCompatibleDC(screen.get()));
      const ScopedSelectObject select_frame(dc.get(), frame_.get());
      const int dpi = static_cast<int>(DpiOf(hwnd_));
      const int margin = MulDiv(kMargin, dpi, 96);

      {
        const UniqueBrush background(CreateSolidBrush(kBackgroundColor));
        FillRect(dc.get(), &client, background.get());
      }
      SetBkMode(dc.get(), TRANSPARENT);

      RECT title_bar = client;
      title_bar.bottom = client.top + MulDiv(kTitleBarHeight, dpi, 96);
      // Without a title the bar is not painted, but the body still starts below its place.
      if (!title_.empty()) {
        {
          const UniqueBrush bar(CreateSolidBrush(kTitleBarColor));
          FillRect(dc.get(), &title_bar, bar.get());
        }
        RECT title_text = title_bar;
        InflateRect(&title_text, -margin, 0);
        const ScopedSelectObject select_font(dc.get(), title_font_.get());
        SetTextColor(dc.get(), kTitleTextColor);
        DrawTextW(dc.get(), title_.c_str(), static_cast<int>(title_.size()),
                  &title_text,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS |
                      DT_NOPREFIX);
      }
      if (!body_.empty()) {
        RECT body_text = client;
        body_text.top = title_bar.bottom;
        // At 96 DPI a 400 x 300 client leaves the body 16 to 384 across and 72 to 284 down.
        InflateRect(&body_text, -margin, -margin);
        const ScopedSelectObject select_font(dc.get(), body_font_.get());
        SetTextColor(dc.get(), kBodyTextColor);
        DrawTextW(
            dc.get(), body_.c_str(), static_cast<int>(body_.size()), &body_text,
            DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
      }
    }
  }
  frame_stale_ = false;
  // Runs even when there is no bitmap to draw into, so a view of zero size still reports its
  // frames.
  if (on_frame_) on_frame_();
}

void View::Paint() {
  const ScopedPaint paint(hwnd_);
  RECT client = {};
  GetClientRect(hwnd_, &client);
  if (frame_stale_ || client.right - client.left != frame_size_.cx ||
      client.bottom - client.top != frame_size_.cy) {
    RenderFrame();
  }
  if (frame_) {
    const UniqueMemoryDc source(CreateCompatibleDC(paint.dc()));
    const ScopedSelectObject select_frame(source.get(), frame_.get());
    BitBlt(paint.dc(), 0, 0, frame_size_.cx, frame_size_.cy, source.get(), 0, 0,
           SRCCOPY);
  }
}

LRESULT CALLBACK View::WindowProc(HWND hwnd, UINT message, WPARAM wparam,
                                  LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    auto* view = static_cast<View*>(create->lpCreateParams);
    // Needed before CreateWindowExW returns: HandleMessage passes hwnd_ to DefWindowProcW for this
    // very message, and a zero result would cancel the creation.
    view->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(view));
  }
  auto* view = reinterpret_cast<View*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (view != nullptr) return view->HandleMessage(message, wparam, lparam);
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

LRESULT View::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND:
      // The frame covers the whole client area.
      return 1;
    case WM_SIZE:
      // Several resizes before a paint cost one render. The class styles CS_HREDRAW and CS_VREDRAW
      // invalidate the whole client area, which brings that paint.
      frame_stale_ = true;
      return 0;
    case WM_DPICHANGED_AFTERPARENT:
      ReloadFonts();
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(body_font_.get());
    default:
      return DefWindowProcW(hwnd_, message, wparam, lparam);
  }
}

}  // namespace embedder
}  // namespace quillet
