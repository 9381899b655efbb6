// Chooses the screen of a program run and hooks it into the console.
#include <cstdlib>
#include <iostream>

#include "platform/console.hpp"
#include "platform/screen.hpp"
#include "platform/screen_picture_files.hpp"
#include "platform/screen_window.hpp"

namespace platform {

namespace {

// Passes every operation on to the back-end and takes the back-end's hooks
// out of the console when it goes, before the back-end itself.
class ConsoleHookedScreen final : public Screen {
 public:
  // Takes ownership of the back-end; the console reference is used only to clear the hooks.
  ConsoleHookedScreen(std::unique_ptr<Screen> screen, Console& console)
      : screen_(std::move(screen)), console_(console) {}
  // The hooks are cleared in the destructor body, which runs before screen_ is destroyed, so the
  // console is never left calling lambdas that point at a deleted back-end. The wait source is
  // cleared even for the picture-file back-end, which never set one.
  ~ConsoleHookedScreen() override {
    console_.SetBeforeRead({});
    console_.SetWaitSource(-1, {});
  }

  void EnterGraphics() override { screen_->EnterGraphics(); }
  void LeaveGraphics() override { screen_->LeaveGraphics(); }
  void SetBackgroundColour(int colour) override { screen_->SetBackgroundColour(colour); }
  void SetTextColour(int colour) override { screen_->SetTextColour(colour); }
  void SetDrawColour(int colour) override { screen_->SetDrawColour(colour); }
  void SetLineStyle(unsigned pattern) override { screen_->SetLineStyle(pattern); }
  void ClearScreen() override { screen_->ClearScreen(); }
  void SetWindow(bool yUpward, double x1, double y1, double x2, double y2) override {
    screen_->SetWindow(yUpward, x1, y1, x2, y2);
  }
  void SetTextPosition(int row, int column) override { screen_->SetTextPosition(row, column); }
  void OutputText(std::string_view text) override { screen_->OutputText(text); }
  void MoveTo(double x, double y) override { screen_->MoveTo(x, y); }
  void LineTo(double x, double y) override { screen_->LineTo(x, y); }
  void DrawRectangle(bool filled, double x1, double y1, double x2, double y2) override {
    screen_->DrawRectangle(filled, x1, y1, x2, y2);
  }
  void FillEllipse(bool filled, double x1, double y1, double x2, double y2) override {
    screen_->FillEllipse(filled, x1, y1, x2, y2);
  }
  bool InGraphics() const override { return screen_->InGraphics(); }

 private:
  std::unique_ptr<Screen> screen_;
  Console& console_;
};

// An unset or empty DISPLAY means no window is tried; WindowScreen::Open decides whether the
// display opens.
std::unique_ptr<WindowScreen> OpenWindowScreen() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return nullptr;
  return WindowScreen::Open(display);
}

}  // namespace

std::unique_ptr<Screen> MakeScreen(Console& console, const std::filesystem::path& pictureBase) {
  if (std::unique_ptr<WindowScreen> window = OpenWindowScreen()) {
    WindowScreen* w = window.get();
    // The lambdas hold raw pointers. They stay valid because the same object is handed to
    // ConsoleHookedScreen, which removes the hooks before it deletes the object.
    console.SetBeforeRead([w] { w->FinishPicture(); });
    // Only the window has a connection to watch while the console waits.
    console.SetWaitSource(w->ConnectionFd(), [w] { w->HandleEvents(); });
    return std::make_unique<ConsoleHookedScreen>(std::move(window), console);
  }
  // Without a window, pictures go to files and messages go to standard error.
  auto pictures = std::make_unique<PictureFileScreen>(pictureBase, std::cerr);
  PictureFileScreen* p = pictures.get();
  console.SetBeforeRead([p] { p->FinishPicture(); });
  return std::make_unique<ConsoleHookedScreen>(std::move(pictures), console);
}

}  // namespace platform
