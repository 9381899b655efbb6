/*
 * WindowScreen puts the RasterScreen image on an X window through the raster hooks. Entered
 * creates a fixed-size window with a cairo surface, maps it, waits up to kShowTimeout for its
 * first Expose, then copies the whole image. Cleared and Changed copy the image onto the window
 * through Present, and HandleEvents repaints exposed rectangles from the image. Leaving destroys
 * the surface and the window, and the destructor closes the display. Connection holds the shared X
 * state; a window of 0 and a null surface mean no window is open.
 */
#include "platform/screen_window.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo-xlib.h>
#include <poll.h>

#include <chrono>

namespace platform {

namespace {

// How long EnterGraphics waits for the new window to be shown.
constexpr auto kShowTimeout = std::chrono::seconds(2);
constexpr char kWindowName[] = "drawing";

}  // namespace

struct WindowScreen::Connection {
  Display* display = nullptr;
  Window window = 0;
  cairo_surface_t* windowSurface = nullptr;
  Atom deleteWindow = 0;
  // Set by the first Expose of the current window; Entered resets it so that WaitUntilShown waits
  // for that window.
  bool exposed = false;
};

std::unique_ptr<WindowScreen> WindowScreen::Open(const char* displayName) {
  Display* display = XOpenDisplay(displayName);
  if (display == nullptr) return nullptr;
  auto connection = std::make_unique<Connection>();
  connection->display = display;
  // With False the atom is created on the server when it does not exist yet, so the lookup does
  // not fail for lack of it.
  connection->deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  return std::unique_ptr<WindowScreen>(new WindowScreen(std::move(connection)));
}

WindowScreen::WindowScreen(std::unique_ptr<Connection> connection) : x_(std::move(connection)) {}

WindowScreen::~WindowScreen() {
  // LeaveGraphics comes first, because its Leaving hook needs the display that XCloseDisplay ends.
  LeaveGraphics();
  XCloseDisplay(x_->display);
}

int WindowScreen::ConnectionFd() const { return ConnectionNumber(x_->display); }

void WindowScreen::Entered() {
  Display* d = x_->display;
  const int screen = DefaultScreen(d);
  x_->window = XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, kScreenWidth, kScreenHeight, 0,
                                   BlackPixel(d, screen), BlackPixel(d, screen));
  XStoreName(d, x_->window, kWindowName);
  // A window of the screen's fixed size.
  XSizeHints* hints = XAllocSizeHints();
  // When the allocation fails, the window is created without size limits and nothing else changes.
  if (hints != nullptr) {
    hints->flags = PMinSize | PMaxSize;
    hints->min_width = hints->max_width = kScreenWidth;
    hints->min_height = hints->max_height = kScreenHeight;
    XSetWMNormalHints(d, x_->window, hints);
    XFree(hints);
  }
  // Closing the window from the window manager must not end the connection
  // (and with it the program); the window stays until the drawing ends.
  XSetWMProtocols(d, x_->window, &x_->deleteWindow, 1);
  // Only Expose events are acted on; HandleEvents drops structure events.
  XSelectInput(d, x_->window, ExposureMask | StructureNotifyMask);
  x_->windowSurface = cairo_xlib_surface_create(d, x_->window, DefaultVisual(d, screen),
                                                kScreenWidth, kScreenHeight);
  x_->exposed = false;
  XMapWindow(d, x_->window);
  WaitUntilShown();
  // Runs even when the wait timed out. When the Expose did arrive, HandleEvents has already copied
  // the exposed part, and copying it again only repeats the same pixels.
  Present({0, 0, kScreenWidth, kScreenHeight});
}

void WindowScreen::WaitUntilShown() {
  const auto deadline = std::chrono::steady_clock::now() + kShowTimeout;
  XFlush(x_->display);
  // Pending events are handled first; otherwise the loop polls for the remaining time, for example
  // up to 1500 ms when 1.5 s are left. A remainder under 1 ms truncates to 0 and ends the wait.
  while (!x_->exposed) {
    if (XPending(x_->display) > 0) {
      HandleEvents();
      continue;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd watched{ConnectionFd(), POLLIN, 0};
    poll(&watched, 1, static_cast<int>(left.count()));
  }
}

void WindowScreen::Cleared() { Present({0, 0, kScreenWidth, kScreenHeight}); }

void WindowScreen::Changed(const PixelRect& area) {
  Present(area);
  // Draining events after every change lets exposures be repainted during a long drawing, without
  // a separate event loop.
  HandleEvents();
}

void WindowScreen::Leaving() {
  cairo_surface_destroy(x_->windowSurface);
  x_->windowSurface = nullptr;
  XDestroyWindow(x_->display, x_->window);
  x_->window = 0;
  // XSync waits until the server has processed the destroy. The Expose events still queued for the
  // old window are then skipped, because the window is now 0.
  XSync(x_->display, False);
  HandleEvents();
}

void WindowScreen::Present(const PixelRect& area) {
  // Does nothing before Entered, after Leaving, and for an empty area.
  if (x_->windowSurface == nullptr || area.Empty()) return;
  cairo_t* cr = cairo_create(x_->windowSurface);
  // SOURCE replaces the window's pixels with the image's instead of blending them; the rectangle
  // limits the copy to the area.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, Image(), 0, 0);
  cairo_rectangle(cr, area.left, area.top, area.right - area.left, area.bottom - area.top);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(x_->windowSurface);
  XFlush(x_->display);
}

void WindowScreen::HandleEvents() {
  while (XPending(x_->display) > 0) {
    XEvent event;
    XNextEvent(x_->display, &event);
    if (event.type != Expose || x_->window == 0 || event.xexpose.window != x_->window) continue;
    x_->exposed = true;
    const XExposeEvent& e = event.xexpose;
    // An expose at x 10, y 20, width 30, height 5 repaints [10, 40) x [20, 25).
    Present({e.x, e.y, e.x + e.width, e.y + e.height});
  }
}

void WindowScreen::FinishPicture() {
  HandleEvents();
  XFlush(x_->display);
}

}  // namespace platform
