/*
 * Draws the face outlines of a domain or polyhedron as sheared parallel projections and runs the
 * two-picture sequence. ShowTwoPictures holds graphics mode through DrawingGraphics and builds
 * each picture's texts with TwoPictureLayout. DrawPicture then clears the screen, writes the
 * texts, draws border, dot and glyph, and makes two face passes: away-facing faces first, then
 * towards-facing ones over them. Each pass classifies a face by its normal under the picture's
 * shears, skips faces whose vertex numbers leave the point table, and traces the rest through
 * ToWindow. One keyboard record is awaited after each picture, and end of input stops early.
 */
#include "drawing/picture.hpp"

#include <algorithm>

#include "textio/free_format.hpp"
#include "textio/number_layout.hpp"
#include "textio/records.hpp"

namespace crystal {

namespace {

// The box of the centre dot, cm.
constexpr float kDotHalfWidth = 0.07f;
constexpr float kDotHalfHeight = 0.1f;
// The axis glyph: the U stroke from (kGlyphRightX, kGlyphY) to the corner
// (kGlyphCornerX, kGlyphY), each stroke 1 cm long.
constexpr double kGlyphRightX = -9.5;
constexpr double kGlyphCornerX = -10.5;
constexpr double kGlyphY = 3.0;

// Layout of the two-picture drawing.
constexpr int kTitleWidth = 50;
constexpr int kNameWidth = 8;
constexpr int kSymbolWidth = 20;
constexpr int kPanelFieldWidth = 7;
constexpr int kPanelDecimals = 4;
constexpr int kCaptionRow = 30;

enum class FaceSide { Away, Towards, EdgeOn };

// Which way a face with outward unit normal `n` is turned in the projection
// with the shears: towards the viewer when its component along the direction
// of view exceeds eps, away when it is below -eps.
template <typename Real>
FaceSide ClassifyFace(const Cartesian<Real>& n, Real shearX, Real shearY, Real eps) {
  // For example, normal (1, 0, 0) with shearX 0.5 and shearY 0 gives along = -0.5, so the face is
  // Away for any eps below 0.5.
  const Real along = n.z - shearX * n.x - shearY * n.y;
  if (along > eps) return FaceSide::Towards;
  // Faces with |along| ≤ eps fall through to EdgeOn and match neither pass, so they are never
  // drawn.
  if (-along > eps) return FaceSide::Away;
  return FaceSide::EdgeOn;
}

struct WindowPoint {
  double x, y;
};

template <typename Real>
WindowPoint ToWindow(const Cartesian<Real>& p, Real shearX, Real shearY, Real scale) {
  // Frame Y (rightward) becomes window x and frame X (downward) becomes negated window y. For
  // example, p = (1, 2, 0), zero shears and scale 3 give (6, -3).
  const Real x = (p.y + shearY * p.z) * scale;
  const Real y = -(p.x + shearX * p.z) * scale;
  return {double(x), double(y)};
}

void WriteTexts(platform::Screen& screen, const std::vector<PictureText>& texts) {
  // The colour starts as kTextColour, the colour the screen holds between texts, so the screen
  // call is made only where a text's colour differs from the previous one.
  int colour = kTextColour;
  for (const PictureText& t : texts) {
    if (t.colour != colour) {
      colour = t.colour;
      screen.SetTextColour(colour);
    }
    screen.SetTextPosition(t.row, t.column);
    screen.OutputText(t.text);
  }
  // Restores the text colour so later text output and the next picture start from kTextColour.
  if (colour != kTextColour) screen.SetTextColour(kTextColour);
}

void DrawBorderAndDot(platform::Screen& screen) {
  screen.SetLineStyle(kSolidLine);
  screen.SetDrawColour(kFrameColour);
  screen.DrawRectangle(false, kPlotLeft, kPlotBottom, kPlotRight, kPlotTop);
  screen.FillEllipse(true, -kDotHalfWidth, -kDotHalfHeight, kDotHalfWidth, kDotHalfHeight);
}

void DrawAxisGlyph(platform::Screen& screen, const PictureLayout& layout) {
  screen.MoveTo(kGlyphRightX, kGlyphY);
  screen.LineTo(kGlyphCornerX, kGlyphY);
  // The second stroke's end comes from the layout, so its direction follows the angle between U
  // and V.
  screen.LineTo(layout.glyphEndX, layout.glyphEndY);
}

// True when every vertex number of face f names a point of the table.
template <typename Real>
bool FaceIsDrawable(const PictureFaces<Real>& faces, int f, int pointCount) {
  const int n = faces.vertexCount[f];
  // A count of at least 1 is needed because DrawOutline reads vertex[n - 1].
  if (n < 1 || n > MAXFV) return false;
  for (int k = 0; k < n; ++k) {
    const int v = faces.vertex[f][k];
    if (v < 0 || v >= pointCount) return false;
  }
  return true;
}

// The closed outline: a move to the last vertex, then lines to the first,
// second, ..., last.
template <typename Real>
void DrawOutline(platform::Screen& screen, const PictureFaces<Real>& faces, int f, Real shearX,
                 Real shearY, Real scale) {
  const int n = faces.vertexCount[f];
  const auto& vertex = faces.vertex[f];
  // Starting at the last vertex makes the first LineTo draw the closing edge. For n = 3 the path
  // is a move to v2, then lines to v0, v1 and v2, giving three edges.
  const WindowPoint start = ToWindow(faces.points[vertex[n - 1]], shearX, shearY, scale);
  screen.MoveTo(start.x, start.y);
  for (int k = 0; k < n; ++k) {
    const WindowPoint p = ToWindow(faces.points[vertex[k]], shearX, shearY, scale);
    screen.LineTo(p.x, p.y);
  }
}

template <typename Real>
void DrawFacePass(platform::Screen& screen, const PictureFaces<Real>& faces, FaceSide side,
                  int colour, Real shearX, Real shearY, Real scale, Real eps) {
  screen.SetDrawColour(colour);
  // The counts are clamped again because PictureFaces may be filled by callers other than the
  // collectors shown.
  const int faceCount = std::clamp(faces.faceCount, 0, MAXFACE);
  const int pointCount = std::clamp(faces.pointCount, 0, MAXPICTUREPOINT);
  for (int f = 0; f < faceCount; ++f) {
    if (ClassifyFace(faces.normal[f], shearX, shearY, eps) != side) continue;
    if (!FaceIsDrawable(faces, f, pointCount)) continue;
    DrawOutline(screen, faces, f, shearX, shearY, scale);
  }
}

textio::ReadStatus WaitAtPicture(textio::RecordSource& keyboard) {
  return textio::WaitForEnter(keyboard, textio::Handling::EndOfInput);
}

template <typename Real>
void AddPanelVector(PictureLayout& layout, int labelRow, std::string_view label,
                    const std::array<Real, 3>& row) {
  // Puts the label at labelRow with the three components in the rows below. For labelRow 15 the
  // label is in row 15 and the values are in rows 16–18.
  layout.texts.push_back({labelRow, 2, kFrameColour, std::string(label)});
  for (int c = 0; c < 3; ++c) {
    layout.texts.push_back({labelRow + 1 + c, 2, kFrameColour,
                            textio::FormatFixed(row[c], kPanelFieldWidth, kPanelDecimals)});
  }
}

}  // namespace

void EnterDrawingGraphics(platform::Screen& screen) {
  screen.EnterGraphics();
  screen.SetBackgroundColour(kBackgroundColour);
  screen.SetTextColour(kTextColour);
  screen.SetWindow(true, kPlotLeft, kPlotBottom, kPlotRight, kPlotTop);
}

DrawingGraphics::DrawingGraphics(platform::Screen& screen) : screen_(screen) {
  // Graphics mode is entered in the constructor and left in the destructor, so every exit from the
  // owning scope restores text mode.
  EnterDrawingGraphics(screen_);
}

DrawingGraphics::~DrawingGraphics() { screen_.LeaveGraphics(); }

template <typename Real>
void DrawPicture(platform::Screen& screen, const PictureFaces<Real>& faces,
                 const PictureLayout& layout, Real shearX, Real shearY, Real scale, Real eps) {
  // Clearing first means each picture starts fresh; back faces are drawn before front faces so the
  // front outlines lie over shared edges.
  screen.ClearScreen();
  WriteTexts(screen, layout.texts);
  DrawBorderAndDot(screen);
  if (layout.axisGlyph) DrawAxisGlyph(screen, layout);
  DrawFacePass(screen, faces, FaceSide::Away, kBackFaceColour, shearX, shearY, scale, eps);
  DrawFacePass(screen, faces, FaceSide::Towards, kFrontFaceColour, shearX, shearY, scale, eps);
}

template <typename Real>
PictureLayout TwoPictureLayout(const TwoPictureDrawing<Real>& drawing, int k) {
  PictureLayout layout;
  layout.texts.push_back({1, 2, kTextColour, textio::LeftField(drawing.title, kTitleWidth)});
  layout.texts.push_back({1, 52, kTextColour, textio::LeftField(drawing.name, kNameWidth)});
  layout.texts.push_back({1, 61, kTextColour, std::string(drawing.caption)});
  layout.texts.push_back({2, 2, kTextColour, textio::LeftField(drawing.sgsym, kSymbolWidth)});
  layout.texts.push_back({13, 2, kFrameColour, "vectors:"});
  // Each group occupies four rows (15–18, 20–23, 25–28), leaving one blank row before the next
  // group and before caption row 30.
  AddPanelVector(layout, 15, "downward", drawing.view.wmat[0]);
  AddPanelVector(layout, 20, "to right", drawing.view.wmat[1]);
  AddPanelVector(layout, 25, "perpend.", drawing.view.wmat[2]);
  // Picture 1 is the orthogonal projection and any other k is the inclined one, matching shear
  // index k - 1 in ShowTwoPictures.
  layout.texts.push_back(
      {kCaptionRow, 2, kTextColour, k == 1 ? "orthogonal projection" : "inclined projection"});
  layout.texts.push_back({kCaptionRow, 45, kTextColour, "scale factor:"});
  layout.texts.push_back(
      {kCaptionRow, 60, kTextColour, textio::FormatFixed(drawing.scaleShown, 4, 1)});
  layout.texts.push_back({kCaptionRow, 65, kTextColour, "cm/A"});
  layout.axisGlyph = true;
  // The glyph end is the corner plus (cosuv, -sinuv). For example, cosuv 0 and sinuv 1 give
  // (-10.5, 2.0), a 1 cm stroke straight down from the corner.
  layout.glyphEndX = double(Real(kGlyphCornerX) + drawing.view.cosuv);
  layout.glyphEndY = double(Real(kGlyphY) - drawing.view.sinuv);
  return layout;
}

template <typename Real>
DrawingEnd ShowTwoPictures(platform::Screen& screen, textio::RecordSource& keyboard,
                           const PictureFaces<Real>& faces,
                           const TwoPictureDrawing<Real>& drawing) {
  DrawingGraphics graphics(screen);
  for (int k = 1; k <= 2; ++k) {
    // Picture k takes the shears at index k - 1, so picture 1 uses the first pair and picture 2
    // the second.
    DrawPicture(screen, faces, TwoPictureLayout(drawing, k), drawing.view.shearx[k - 1],
                drawing.view.sheary[k - 1], drawing.scale, drawing.eps);
    // Returning here skips picture 2, and the destructor of graphics still leaves graphics mode.
    if (WaitAtPicture(keyboard) == textio::ReadStatus::EndOfInput) return DrawingEnd::EndOfInput;
  }
  return DrawingEnd::Shown;
}

template void DrawPicture<double>(platform::Screen&, const PictureFaces<double>&,
                                  const PictureLayout&, double, double, double, double);
template void DrawPicture<float>(platform::Screen&, const PictureFaces<float>&,
                                 const PictureLayout&, float, float, float, float);
template PictureLayout TwoPictureLayout<double>(const TwoPictureDrawing<double>&, int);
template PictureLayout TwoPictureLayout<float>(const TwoPictureDrawing<float>&, int);
template DrawingEnd ShowTwoPictures<double>(platform::Screen&, textio::RecordSource&,
                                            const PictureFaces<double>&,
                                            const TwoPictureDrawing<double>&);
template DrawingEnd ShowTwoPictures<float>(platform::Screen&, textio::RecordSource&,
                                           const PictureFaces<float>&,
                                           const TwoPictureDrawing<float>&);
}  // namespace crystal
