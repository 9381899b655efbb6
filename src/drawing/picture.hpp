#pragma once
// Drawings of a domain or polyhedron on the graphics screen: the outlines of
// its faces in a projection onto the plane of projection, first the faces
// turned away from the viewer (colour 3), then those turned towards the
// viewer over them (colour 15), in a plot window of 21.6 x 16.2 cm with the
// centre at the origin, with a border, a dot at the centre and texts.
//
// The domain drawing and the coordination-polyhedron drawings make two
// pictures (orthogonal, then inclined projection) with the
// same text layout and an ENTER wait after each; the path animation draws one
// picture per step with its own texts. All share DrawPicture: the window,
// the projection, the visibility test, the colours and the drawing order.
//
// Projection of picture K with the shears (SHEARX, SHEARY): a point (X, Y, Z)
// of the frame (X downward, Y to the right, Z towards the viewer) goes to the
// window point ((Y + SHEARY Z) s, -(X + SHEARX Z) s) for s cm per length
// unit; a face with outward unit normal (PX, PY, PZ) is turned towards the
// viewer when PZ - SHEARX PX - SHEARY PY > eps, away when it is < -eps, and
// is not drawn when within eps of edge-on.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/limits.hpp"
#include "geometry/projection_frame.hpp"
#include "geometry/vec.hpp"
#include "platform/screen.hpp"
#include "textio/record_stream.hpp"

namespace crystal {

// Plot window in cm, y upward (single-precision values).
inline constexpr float kPlotLeft = -11.9f;
inline constexpr float kPlotBottom = -8.1f;
inline constexpr float kPlotRight = 9.7f;
inline constexpr float kPlotTop = 8.1f;

// Colours of the drawings (palette indices).
inline constexpr int kBackgroundColour = 0;
inline constexpr int kTextColour = 7;        // texts; the text colour between texts
inline constexpr int kFrameColour = 4;       // border, centre dot, axis glyph, vector panel
inline constexpr int kBackFaceColour = 3;    // faces turned away from the viewer
inline constexpr int kFrontFaceColour = 15;  // faces turned towards the viewer
inline constexpr unsigned kSolidLine = 0xFFFF;

// Points a picture can use: the vertices of a domain (with the slot for the
// vertex beyond the capacity) or the neighbours of a coordination polyhedron.
inline constexpr int MAXPICTUREPOINT = std::max(MAXVERT + 1, MAXFACENB);

// The faces of a picture: a table of points in the frame, relative to the
// centre, and per face its outward unit normal and the numbers (0-based) of
// its vertices among the points, in cyclic order. Fixed capacity; a face
// count, vertex count or point number out of range draws nothing of it.
template <typename Real>
struct PictureFaces {
  int pointCount = 0;
  std::array<Cartesian<Real>, MAXPICTUREPOINT> points{};
  int faceCount = 0;
  std::array<Cartesian<Real>, MAXFACE> normal{};
  std::array<int, MAXFACE> vertexCount{};
  std::array<std::array<int, MAXFV>, MAXFACE> vertex{};
};

// A text at a text-grid position (1-based row and column) in a colour,
// written exactly as it stands (trailing blanks included).
struct PictureText {
  int row = 1;
  int column = 1;
  int colour = kTextColour;
  std::string text;
};

// Everything of a picture besides its faces.
struct PictureLayout {
  // Written in this order after the screen is cleared. The text colour is
  // kTextColour before the first and is set only where it changes; it is
  // kTextColour again after the last.
  std::vector<PictureText> texts;
  // The glyph of the angle between the user vectors U and V: strokes from
  // (-9.5, 3.0) to (-10.5, 3.0) and on to (glyphEndX, glyphEndY), that is
  // (-10.5 + COSUV, 3.0 - SINUV).
  bool axisGlyph = false;
  double glyphEndX = 0;
  double glyphEndY = 0;
};

// Step "entering graphics": graphics mode, background 0, text colour 7 and
// the plot window.
void EnterDrawingGraphics(platform::Screen& screen);

// Holds the screen in graphics mode for a drawing: enters it as
// EnterDrawingGraphics does and leaves it when it goes, on every path out of
// the drawing (end of input at a wait, an exception), so that the console
// dialogue always resumes in text mode.
class DrawingGraphics {
 public:
  explicit DrawingGraphics(platform::Screen& screen);
  ~DrawingGraphics();
  DrawingGraphics(const DrawingGraphics&) = delete;
  DrawingGraphics& operator=(const DrawingGraphics&) = delete;

 private:
  platform::Screen& screen_;
};

// One picture: ClearScreen; the texts; border and centre dot in colour 4; the
// axis glyph; the two face passes. `scale` is s, cm per length unit of the
// points; `eps` the visibility tolerance. Graphics mode, background and the
// plot window must be set (EnterDrawingGraphics).
template <typename Real>
void DrawPicture(platform::Screen& screen, const PictureFaces<Real>& faces,
                 const PictureLayout& layout, Real shearX, Real shearY, Real scale, Real eps);

// What the two pictures take from the projection frame.
template <typename Real>
struct ViewFrame {
  Mat3<Real> wmat{};                       // vector panel: rows V (downward), U (to right), normal
  Real cosuv{}, sinuv{};                   // axis glyph
  std::array<Real, 2> shearx{}, sheary{};  // pictures 1 and 2
};

// The view of a projection frame in the precision `Real` of a picture.
template <typename Real, typename FrameReal>
ViewFrame<Real> ViewOf(const ProjectionFrame<FrameReal>& frame) {
  ViewFrame<Real> view;
  view.cosuv = static_cast<Real>(frame.cosuv);
  view.sinuv = static_cast<Real>(frame.sinuv);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) view.wmat[r][c] = static_cast<Real>(frame.wmat[r][c]);
  }
  for (int p = 0; p < 2; ++p) {
    view.shearx[p] = static_cast<Real>(frame.shearx[p]);
    view.sheary[p] = static_cast<Real>(frame.sheary[p]);
  }
  return view;
}

// The two-picture drawing of a domain or coordination polyhedron: what it
// shows besides the faces.
template <typename Real>
struct TwoPictureDrawing {
  std::string_view title;    // row 1, column 2: 50 characters
  std::string_view name;     // row 1, column 52: the centre's symbol, 8 characters
  std::string_view caption;  // row 1, column 61: "Dirichlet domain" or "coord. polyhedron"
  std::string_view sgsym;    // row 2, column 2: the space-group symbol, 20 characters
  ViewFrame<Real> view;
  Real scale{};                            // s: cm per internal length unit
  double scaleShown = 0;                   // row 30: cm per Angstrom, as typed
  Real eps{};                              // visibility tolerance
};

// The texts and glyph of picture `k` (1 orthogonal, 2 inclined).
template <typename Real>
PictureLayout TwoPictureLayout(const TwoPictureDrawing<Real>& drawing, int k);

enum class DrawingEnd { Shown, EndOfInput };

// Entering graphics, pictures 1 and 2 each followed by its ENTER wait (one
// keyboard record, ignored, nothing prompted), leaving graphics. End of input
// at a wait ends the drawing at once; graphics mode is left on every path.
template <typename Real>
DrawingEnd ShowTwoPictures(platform::Screen& screen, textio::RecordSource& keyboard,
                           const PictureFaces<Real>& faces, const TwoPictureDrawing<Real>& drawing);

}  // namespace crystal
