/*
 * Draws the screen operations onto a 640 x 480 cairo RGB24 image and tells subclasses which pixels
 * changed. Each drawing call converts window coordinates with ToPixel, clips or bounds them, and
 * draws with cairo in a palette colour set by UseColour. It then calls RecoverContext and passes
 * the changed pixel rectangle to Changed. Graphics mode is tracked in inGraphics_. EnterGraphics,
 * LeaveGraphics and ClearScreen call the subclass hooks Entered, Leaving, BeforeClear and Cleared
 * around their own work, and drawing and text calls do nothing outside graphics mode.
 */
#include "platform/screen_raster.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
// Font size (pixels) of the toy monospace font in an 8 x 16 cell, and the
// baseline's distance from the top of the cell.
constexpr double kFontSize = 13.0;
constexpr double kBaseline = 12.0;
// Radii beyond this would leave cairo's fixed-point range.
constexpr double kLargestRadius = 1e6;

const PixelRect kWholeScreen{0, 0, kScreenWidth, kScreenHeight};

// Wraps negatives too: -1 gives 15 and 17 gives 1.
int ColourIndex(int colour) { return ((colour % kColourCount) + kColourCount) % kColourCount; }

PixelRect ClampToScreen(PixelRect r) {
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, kScreenWidth);
  r.bottom = std::min(r.bottom, kScreenHeight);
  return r;
}

// The pixels touched by drawing around the pixel positions (x0, y0)-(x1, y1).
PixelRect AreaAround(double x0, double y0, double x1, double y1) {
  PixelRect r;
  // The margins cover the half-pixel offset and the square caps of a stroke: (10.3, 5)-(20.7, 5)
  // gives left 9, top 4, right 23 and bottom 7 before clamping.
  r.left = static_cast<int>(std::floor(std::min(x0, x1))) - 1;
  r.top = static_cast<int>(std::floor(std::min(y0, y1))) - 1;
  r.right = static_cast<int>(std::ceil(std::max(x0, x1))) + 2;
  r.bottom = static_cast<int>(std::ceil(std::max(y0, y1))) + 2;
  return ClampToScreen(r);
}

// The UTF-8 form of one byte of a text, read as Latin-1, NUL-terminated in
// `utf8`; false for a byte that shows as a blank (blank, control characters).
// Only valid UTF-8 ever reaches cairo.
bool GlyphText(unsigned char c, char (&utf8)[3]) {
  // Printable ASCII passes as itself; blank and control bytes draw only the cell background.
  if (c > 0x20 && c < 0x7F) {
    utf8[0] = static_cast<char>(c);
    utf8[1] = '\0';
    return true;
  }
  if (c >= 0xA0) {
    // Bytes from 0xA0 up become two UTF-8 bytes: 0xE9 gives 0xC3 0xA9.
    utf8[0] = static_cast<char>(0xC0 | (c >> 6));
    utf8[1] = static_cast<char>(0x80 | (c & 0x3F));
    utf8[2] = '\0';
    return true;
  }
  return false;
}

void PrepareContext(cairo_t* cr) {
  // Applied to every new context, including the one RecoverContext makes, since a fresh context
  // starts from cairo's defaults.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(cr, 1.0);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
  cairo_select_font_face(cr, "monospace", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, kFontSize);
}

}  // namespace

std::uint32_t PaletteColour(int index) {
  return kPalette[static_cast<std::size_t>(ColourIndex(index))];
}

void PixelRect::Include(const PixelRect& other) {
  // An empty side adds nothing, and an empty rectangle takes the other one whole instead of
  // stretching from its own corners, so a union can start from an empty rectangle.
  if (other.Empty()) return;
  if (Empty()) {
    *this = other;
    return;
  }
  left = std::min(left, other.left);
  top = std::min(top, other.top);
  right = std::max(right, other.right);
  bottom = std::max(bottom, other.bottom);
}

bool ClipSegment(double& x0, double& y0, double& x1, double& y1, double left, double top,
                 double right, double bottom) {
  // Non-finite ends, and ends so far apart that their difference overflows, are refused before any
  // interpolation.
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1) ||
      !std::isfinite(x1 - x0) || !std::isfinite(y1 - y0)) {
    return false;
  }
  // Cohen-Sutherland: an end outside is moved onto the edge it lies beyond,
  // that coordinate set exactly, the other one interpolated; at most four
  // moves per end.
  enum : unsigned { kLeft = 1, kRight = 2, kTop = 4, kBottom = 8 };
  const auto outside = [&](double x, double y) {
    return (x < left ? kLeft : 0u) | (x > right ? kRight : 0u) | (y < top ? kTop : 0u) |
           (y > bottom ? kBottom : 0u);
  };
  for (int move = 0; move < 8; ++move) {
    const unsigned out0 = outside(x0, y0);
    const unsigned out1 = outside(x1, y1);
    if ((out0 | out1) == 0) return true;
    // If both ends lie beyond the same edge, no part of the segment is inside.
    if ((out0 & out1) != 0) return false;
    const bool firstEnd = out0 != 0;
    const unsigned out = firstEnd ? out0 : out1;
    double& x = firstEnd ? x0 : x1;
    double& y = firstEnd ? y0 : y1;
    const double ox = firstEnd ? x1 : x0;
    const double oy = firstEnd ? y1 : y0;
    // The other end is not beyond the same edge, so ox - x and oy - y below are never zero. For
    // example, (-10, 5)-(10, 5) with left at -1 moves the first end to (-1, 5).
    if (out & (kLeft | kRight)) {
      const double edge = (out & kLeft) ? left : right;
      y = y + (oy - y) * ((edge - x) / (ox - x));
      x = edge;
    } else {
      const double edge = (out & kTop) ? top : bottom;
      x = x + (ox - x) * ((edge - y) / (oy - y));
      y = edge;
    }
  }
  // After eight moves, rounding may still leave an end just outside; such a segment is dropped.
  return outside(x0, y0) == 0 && outside(x1, y1) == 0;
}

RasterScreen::RasterScreen() {
  // The surface and context live as long as the object, and the screen starts filled with the
  // background colour.
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kScreenWidth, kScreenHeight);
  cr_ = cairo_create(surface_);
  PrepareContext(cr_);
  FillScreen();
}

RasterScreen::~RasterScreen() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

cairo_surface_t* RasterScreen::Image() {
  // Flushes pending cairo drawing so the raw pixel data read afterwards is current.
  cairo_surface_flush(surface_);
  return surface_;
}

void RasterScreen::ResetSettings() {
  background_ = 0;
  textColour_ = 7;
  drawColour_ = 15;
  scaleX_ = 1;
  originX_ = 0;
  scaleY_ = 1;
  originY_ = 0;
  currentX_ = 0;
  currentY_ = 0;
  textRow_ = 1;
  textColumn_ = 1;
}

void RasterScreen::EnterGraphics() {
  // Entering again first leaves, so the subclass sees Leaving for the old picture before the
  // settings are reset and the screen is wiped.
  if (inGraphics_) LeaveGraphics();
  inGraphics_ = true;
  ResetSettings();
  FillScreen();
  Entered();
}

void RasterScreen::LeaveGraphics() {
  if (!inGraphics_) return;
  // Leaving runs while the old picture is still on the surface.
  Leaving();
  inGraphics_ = false;
}

void RasterScreen::SetBackgroundColour(int colour) { background_ = ColourIndex(colour); }
void RasterScreen::SetTextColour(int colour) { textColour_ = ColourIndex(colour); }
void RasterScreen::SetDrawColour(int colour) { drawColour_ = ColourIndex(colour); }
// Every pattern is drawn solid: the drawings use only the solid 0xFFFF.
void RasterScreen::SetLineStyle(unsigned) {}

void RasterScreen::ClearScreen() {
  if (!inGraphics_) return;
  // BeforeClear runs while the old picture still stands, so a subclass can save it first.
  BeforeClear();
  FillScreen();
  textRow_ = 1;
  textColumn_ = 1;
  Cleared();
}

void RasterScreen::SetWindow(bool yUpward, double x1, double y1, double x2, double y2) {
  // The window from x1 to x2 spans 639 pixel steps. For window (0, 0)-(10, 10) with y upward,
  // scaleX is 63.9, scaleY is -47.9 and the y origin is 10, so (0, 10) maps to pixel (0, 0) and
  // (10, 0) to (639, 479). Equal x1 and x2 give an infinite scale, which is refused; x2 below x1
  // mirrors the picture.
  const double scaleX = (kScreenWidth - 1) / (x2 - x1);
  const double scaleY = (yUpward ? -1.0 : 1.0) * (kScreenHeight - 1) / (y2 - y1);
  if (!std::isfinite(scaleX) || !std::isfinite(scaleY) || scaleX == 0.0 || scaleY == 0.0 ||
      !std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) {
    return;
  }
  scaleX_ = scaleX;
  originX_ = x1;
  scaleY_ = scaleY;
  originY_ = yUpward ? y2 : y1;
}

RasterScreen::PixelPoint RasterScreen::ToPixel(double x, double y) const {
  return {(x - originX_) * scaleX_, (y - originY_) * scaleY_};
}

void RasterScreen::SetTextPosition(int row, int column) {
  textRow_ = std::clamp(row, 1, kTextRows);
  textColumn_ = std::clamp(column, 1, kTextColumns);
}

void RasterScreen::OutputText(std::string_view text) {
  if (!inGraphics_) return;
  PixelRect changed;
  for (char c : text) {
    // Past row 30 the rest of the text is dropped, and the cursor stays below the grid.
    if (textRow_ > kTextRows) break;
    changed.Include(DrawCell(textRow_, textColumn_, static_cast<unsigned char>(c)));
    if (++textColumn_ > kTextColumns) {
      textColumn_ = 1;
      ++textRow_;
    }
  }
  // One recovery and one Changed call cover the union of all cells written.
  RecoverContext();
  if (!changed.Empty()) Changed(changed);
}

void RasterScreen::MoveTo(double x, double y) {
  if (!inGraphics_) return;
  currentX_ = x;
  currentY_ = y;
}

void RasterScreen::LineTo(double x, double y) {
  if (!inGraphics_) return;
  const PixelRect changed = DrawSegment(ToPixel(currentX_, currentY_), ToPixel(x, y));
  // The current point moves even when the segment was clipped away entirely.
  currentX_ = x;
  currentY_ = y;
  RecoverContext();
  if (!changed.Empty()) Changed(changed);
}

void RasterScreen::DrawRectangle(bool filled, double x1, double y1, double x2, double y2) {
  if (!inGraphics_) return;
  const PixelPoint a = ToPixel(x1, y1);
  const PixelPoint b = ToPixel(x2, y2);
  PixelRect changed;
  if (filled) {
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) {
      return;
    }
    // The pixels whose centres lie in the rectangle, ends included.
    const double left =
        std::clamp(std::floor(std::min(a.x, b.x) + 0.5), -1.0, double(kScreenWidth));
    const double right =
        std::clamp(std::floor(std::max(a.x, b.x) + 0.5), -1.0, double(kScreenWidth));
    const double top =
        std::clamp(std::floor(std::min(a.y, b.y) + 0.5), -1.0, double(kScreenHeight));
    const double bottom =
        std::clamp(std::floor(std::max(a.y, b.y) + 0.5), -1.0, double(kScreenHeight));
    UseColour(drawColour_);
    cairo_rectangle(cr_, left, top, right - left + 1, bottom - top + 1);
    cairo_fill(cr_);
    changed = AreaAround(left, top, right, bottom);
  } else {
    // An outline is drawn as four clipped segments through the corners' pixel positions.
    changed.Include(DrawSegment({a.x, a.y}, {b.x, a.y}));
    changed.Include(DrawSegment({b.x, a.y}, {b.x, b.y}));
    changed.Include(DrawSegment({b.x, b.y}, {a.x, b.y}));
    changed.Include(DrawSegment({a.x, b.y}, {a.x, a.y}));
  }
  RecoverContext();
  if (!changed.Empty()) Changed(changed);
}

void RasterScreen::FillEllipse(bool filled, double x1, double y1, double x2, double y2) {
  if (!inGraphics_) return;
  const PixelPoint a = ToPixel(x1, y1);
  const PixelPoint b = ToPixel(x2, y2);
  // The half-pixel shift puts the centre on pixel centres, as DrawSegment does for lines.
  const double cx = (a.x + b.x) / 2 + 0.5;
  const double cy = (a.y + b.y) / 2 + 0.5;
  const double rx = std::fabs(b.x - a.x) / 2;
  const double ry = std::fabs(b.y - a.y) / 2;
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(rx) || !std::isfinite(ry) ||
      rx > kLargestRadius || ry > kLargestRadius) {
    return;
  }
  // A box wholly off screen draws nothing and reports no change.
  if (cx + rx < -1 || cx - rx > kScreenWidth + 1 || cy + ry < -1 || cy - ry > kScreenHeight + 1) {
    return;
  }
  UseColour(drawColour_);
  if (rx < 0.5 && ry < 0.5) {
    // A box smaller than a pixel sets the pixel at its centre.
    cairo_rectangle(cr_, std::floor(cx), std::floor(cy), 1, 1);
    cairo_fill(cr_);
  } else {
    cairo_save(cr_);
    cairo_translate(cr_, cx, cy);
    // Radii are raised to half a pixel so that a box one pixel thin still draws a line.
    cairo_scale(cr_, std::max(rx, 0.5), std::max(ry, 0.5));
    cairo_arc(cr_, 0, 0, 1, 0, kTwoPi);
    // Restored before filling or stroking: the path is kept, and the stroke is one device pixel
    // wide instead of being scaled with the radii.
    cairo_restore(cr_);
    if (filled) {
      cairo_fill(cr_);
    } else {
      cairo_stroke(cr_);
    }
  }
  RecoverContext();
  Changed(AreaAround(cx - rx - 1, cy - ry - 1, cx + rx + 1, cy + ry + 1));
}

void RasterScreen::FillScreen() {
  UseColour(background_);
  cairo_paint(cr_);
}

void RasterScreen::UseColour(int colour) {
  const std::uint32_t rgb = PaletteColour(colour);
  cairo_set_source_rgb(cr_, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                       (rgb & 0xFF) / 255.0);
}

PixelRect RasterScreen::DrawSegment(PixelPoint from, PixelPoint to) {
  double x0 = from.x, y0 = from.y, x1 = to.x, y1 = to.y;
  // Clipped to one pixel beyond the screen, so lines along the edges survive while coordinates
  // stay within cairo's range.
  if (!ClipSegment(x0, y0, x1, y1, -1.0, -1.0, kScreenWidth, kScreenHeight)) return {};
  UseColour(drawColour_);
  if (std::fabs(x1 - x0) < 0.5 && std::fabs(y1 - y0) < 0.5) {
    // A line that stays within one pixel sets that pixel.
    cairo_rectangle(cr_, std::floor(x1 + 0.5), std::floor(y1 + 0.5), 1, 1);
    cairo_fill(cr_);
  } else {
    // The half-pixel offset centres the one-pixel-wide stroke on pixel centres, so it covers whole
    // pixels.
    cairo_move_to(cr_, x0 + 0.5, y0 + 0.5);
    cairo_line_to(cr_, x1 + 0.5, y1 + 0.5);
    cairo_stroke(cr_);
  }
  return AreaAround(x0, y0, x1, y1);
}

PixelRect RasterScreen::DrawCell(int row, int column, unsigned char character) {
  const double left = (column - 1) * kCellWidth;
  const double top = (row - 1) * kCellHeight;
  cairo_save(cr_);
  // The clip keeps a wide glyph inside its cell. The cell at row 30, column 80 has its left edge
  // at 632 and its top at 464.
  cairo_rectangle(cr_, left, top, kCellWidth, kCellHeight);
  cairo_clip(cr_);
  UseColour(background_);
  cairo_paint(cr_);
  char utf8[3] = {};
  if (GlyphText(character, utf8)) {
    UseColour(textColour_);
    cairo_move_to(cr_, left, top + kBaseline);
    cairo_show_text(cr_, utf8);
  }
  cairo_restore(cr_);
  const int l = static_cast<int>(left);
  const int t = static_cast<int>(top);
  return {l, t, l + kCellWidth, t + kCellHeight};
}

void RasterScreen::RecoverContext() {
  // Nothing drawn should put the context into an error state; should it
  // happen anyway, a fresh context keeps the later drawing going.
  if (cairo_status(cr_) == CAIRO_STATUS_SUCCESS) return;
  cairo_destroy(cr_);
  // The new context draws on the same surface, and mark_dirty makes cairo drop what it assumed
  // about the surface's contents. Colours need no restoring, as each drawing call sets its own.
  cairo_surface_mark_dirty(surface_);
  cr_ = cairo_create(surface_);
  PrepareContext(cr_);
}

}  // namespace platform
