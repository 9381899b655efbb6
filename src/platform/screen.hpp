#pragma once
// The screen graphics operations the drawings use: a 640 x 480 screen, a text
// grid of 80 columns and 30 rows (8 x 16 pixel cells) and the standard
// 16-colour palette (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta,
// 6 brown, 7 light grey, 8 dark grey, 9 light blue, 10 light green,
// 11 light cyan, 12 light red, 13 light magenta, 14 yellow, 15 white).
// SetWindow maps a real window (y upward) onto the whole screen; lines that
// leave the screen are clipped. Drawing and text calls outside graphics mode
// are ignored; what the operations would return is never needed.
#include <filesystem>
#include <memory>
#include <string_view>

namespace platform {

class Console;

inline constexpr int kScreenWidth = 640;   // pixels
inline constexpr int kScreenHeight = 480;  // pixels
inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 30;
inline constexpr int kCellWidth = 8;    // pixels of one text cell
inline constexpr int kCellHeight = 16;  // pixels of one text cell
inline constexpr int kColourCount = 16;

class Screen {
 public:
  virtual ~Screen() = default;
  // Starts graphics mode with an empty black screen and the initial settings
  // (background 0, text colour 7, draw colour 15, solid lines, pixel
  // coordinates with y downward, text cursor at row 1, column 1).
  virtual void EnterGraphics() = 0;
  // Ends graphics mode; does nothing outside it.
  virtual void LeaveGraphics() = 0;
  // Colour indices are taken modulo 16.
  virtual void SetBackgroundColour(int colour) = 0;
  virtual void SetTextColour(int colour) = 0;
  virtual void SetDrawColour(int colour) = 0;
  // 16-bit line pattern; 0xFFFF is solid (every pattern is drawn solid).
  virtual void SetLineStyle(unsigned pattern) = 0;
  // Fills the whole screen with the background colour; text cursor to 1, 1.
  virtual void ClearScreen() = 0;
  // Window (x1, y1) to (x2, y2) onto the whole screen; y grows upward when
  // `yUpward`. A window without extent is refused (the mapping stays).
  virtual void SetWindow(bool yUpward, double x1, double y1, double x2, double y2) = 0;
  // Text rows 1 to 30, columns 1 to 80; values outside are brought inside.
  virtual void SetTextPosition(int row, int column) = 0;
  // Writes every character of `text` into the cells from the cursor on, in
  // the text colour on the background colour; the cursor advances and wraps
  // to the next row after column 80. Nothing is written below row 30.
  virtual void OutputText(std::string_view text) = 0;
  virtual void MoveTo(double x, double y) = 0;
  virtual void LineTo(double x, double y) = 0;
  // Outline (or filled) rectangle with the two opposite corners.
  virtual void DrawRectangle(bool filled, double x1, double y1, double x2, double y2) = 0;
  // Filled (or outline) ellipse inscribed in the box of the two corners.
  virtual void FillEllipse(bool filled, double x1, double y1, double x2, double y2) = 0;
  virtual bool InGraphics() const = 0;
};

// The screen for a program run: a window when a display is reachable (DISPLAY
// set and the display opens), otherwise picture files in plots/ below
// `pictureBase` (the current directory in a program run). It hooks into the console so that a picture is finished
// (painted or written) before the program waits for input, and so that the
// window is repainted while the console waits. The console must outlive the
// screen; the screen unhooks itself when it goes.
std::unique_ptr<Screen> MakeScreen(Console& console, const std::filesystem::path& pictureBase);

}  // namespace platform
