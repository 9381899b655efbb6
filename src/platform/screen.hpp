#pragma once
// The screen graphics operations the drawings use: a 640 x 480 screen, a text
// grid of 80 columns and 30 rows (8 x 16 pixel cells) and the standard
// 16-colour palette (0 black, 3 cyan, 4 red, 7 light grey, 15 bright white).
// SetWindow maps a real window (y upward) onto the whole screen; lines that
// leave the screen are clipped.
#include <memory>
#include <string_view>

namespace platform {

class Console;

class Screen {
 public:
  virtual ~Screen() = default;
  virtual void EnterGraphics() = 0;
  virtual void LeaveGraphics() = 0;
  virtual void SetBackgroundColour(int colour) = 0;
  virtual void SetTextColour(int colour) = 0;
  virtual void SetDrawColour(int colour) = 0;
  virtual void SetLineStyle(unsigned pattern) = 0;
  virtual void ClearScreen() = 0;
  // Window (x1, y1) to (x2, y2); y grows upward when `yUpward`.
  virtual void SetWindow(bool yUpward, double x1, double y1, double x2, double y2) = 0;
  // Text rows 1 to 30, columns 1 to 80.
  virtual void SetTextPosition(int row, int column) = 0;
  virtual void OutputText(std::string_view text) = 0;
  virtual void MoveTo(double x, double y) = 0;
  virtual void LineTo(double x, double y) = 0;
  virtual void DrawRectangle(bool filled, double x1, double y1, double x2, double y2) = 0;
  virtual void FillEllipse(bool filled, double x1, double y1, double x2, double y2) = 0;
  virtual bool InGraphics() const = 0;
};

// The screen for a program run: a window when a display is reachable,
// otherwise picture files in plots/ below the current directory. It hooks
// into the console so that a picture is finished (painted or written) before
// the program waits for input.
std::unique_ptr<Screen> MakeScreen(Console& console);

}  // namespace platform
