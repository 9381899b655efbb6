#pragma once
// The screen drawn into a 640 x 480 image in memory (cairo). The picture-file
// and the window back-ends are built on it: they only decide where a picture
// goes and when.
//
// Geometry: window coordinates are mapped so that the window's edges fall on
// the centres of the outermost pixels (x1 on pixel column 0, x2 on column 639)
// and lines are drawn one pixel wide without antialiasing, so that every
// pixel of a line has its palette colour. Segments are clipped to the screen
// before they reach cairo, so coordinates of any size (and non-finite ones,
// which draw nothing) are safe.
#include <cairo.h>

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/screen.hpp"

namespace platform {

// The palette as 0xRRGGBB (the VGA values).
inline constexpr std::array<std::uint32_t, kColourCount> kPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// The palette entry of a colour index taken modulo 16.
std::uint32_t PaletteColour(int index);

// Pixels [left, right) x [top, bottom).
struct PixelRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool Empty() const { return right <= left || bottom <= top; }
  // The smallest rectangle holding both.
  void Include(const PixelRect& other);
};

// Clips the segment (x0, y0)-(x1, y1) to the box [left, right] x [top, bottom]
// in place. False when no part of it lies in the box or an end is not finite.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1, double left, double top,
                 double right, double bottom);

class RasterScreen : public Screen {
 public:
  RasterScreen();
  ~RasterScreen() override;
  RasterScreen(const RasterScreen&) = delete;
  RasterScreen& operator=(const RasterScreen&) = delete;

  void EnterGraphics() override;
  void LeaveGraphics() override;
  void SetBackgroundColour(int colour) override;
  void SetTextColour(int colour) override;
  void SetDrawColour(int colour) override;
  void SetLineStyle(unsigned pattern) override;
  void ClearScreen() override;
  void SetWindow(bool yUpward, double x1, double y1, double x2, double y2) override;
  void SetTextPosition(int row, int column) override;
  void OutputText(std::string_view text) override;
  void MoveTo(double x, double y) override;
  void LineTo(double x, double y) override;
  void DrawRectangle(bool filled, double x1, double y1, double x2, double y2) override;
  void FillEllipse(bool filled, double x1, double y1, double x2, double y2) override;
  bool InGraphics() const override { return inGraphics_; }

  // The screen's image: 640 x 480, CAIRO_FORMAT_RGB24, flushed.
  cairo_surface_t* Image();

 protected:
  // The back-ends' hooks, called in graphics mode only.
  // After graphics mode started with an empty screen.
  virtual void Entered() {}
  // Before the screen is cleared (also the clearing of a new graphics mode).
  virtual void BeforeClear() {}
  // After the screen was cleared.
  virtual void Cleared() {}
  // After pixels of `area` changed.
  virtual void Changed(const PixelRect& area) { (void)area; }
  // Before graphics mode ends.
  virtual void Leaving() {}

 private:
  struct PixelPoint {
    double x, y;
  };
  PixelPoint ToPixel(double x, double y) const;
  void ResetSettings();
  void FillScreen();
  void UseColour(int colour);
  // Draws the segment between two pixel positions; returns the changed area.
  PixelRect DrawSegment(PixelPoint from, PixelPoint to);
  PixelRect DrawCell(int row, int column, unsigned char character);
  void RecoverContext();

  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  bool inGraphics_ = false;

  int background_ = 0;
  int textColour_ = 7;
  int drawColour_ = 15;
  // Window mapping: pixel = (window coordinate - origin) * scale.
  double scaleX_ = 1, originX_ = 0, scaleY_ = 1, originY_ = 0;
  double currentX_ = 0, currentY_ = 0;  // current point, window coordinates
  int textRow_ = 1, textColumn_ = 1;
};

}  // namespace platform
