#pragma once
// The screen as a window on the user's X display. The picture is drawn into
// the screen's image in memory and every change is copied to the window at
// once, so that it shows before the program blocks or computes on; the
// window is repainted from the image when it is exposed. The window opens at
// EnterGraphics and closes at LeaveGraphics; the display connection lives as
// long as the screen.
#include <memory>

#include "platform/screen_raster.hpp"

namespace platform {

class WindowScreen final : public RasterScreen {
 public:
  // A screen on the display `displayName` (nullptr: the one DISPLAY names);
  // nullptr when that display cannot be opened.
  static std::unique_ptr<WindowScreen> Open(const char* displayName = nullptr);
  ~WindowScreen() override;

  // The file descriptor of the display connection: when it is readable,
  // HandleEvents should be called.
  int ConnectionFd() const;
  // Handles the pending window events: repaints what was exposed.
  void HandleEvents();
  // Makes sure everything drawn has reached the display (before a read).
  void FinishPicture();

 protected:
  void Entered() override;
  void Cleared() override;
  void Changed(const PixelRect& area) override;
  void Leaving() override;

 private:
  struct Connection;
  explicit WindowScreen(std::unique_ptr<Connection> connection);
  void Present(const PixelRect& area);
  void WaitUntilShown();

  std::unique_ptr<Connection> x_;
};

}  // namespace platform
