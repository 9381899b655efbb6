/*
 * Draws the Dirichlet domain of a primitive cubic atom, and a coordination polyhedron, on a
 * recording screen and compares the recorded calls. CubeDomain builds the domain by hand, and
 * DrawingRun hands it to OfferDomainDrawing. The offer asks for a scale on the display and writes
 * it to the listing; for a usable scale it shows an orthogonal picture and then an inclined one,
 * each ended by an ENTER wait. Picture, Outlines, TextAt and Contains cut the recorded calls into
 * the pieces each test compares. DrawPicture is also driven alone to check its tolerance on face
 * normals and its table bounds, and DrawCoordPolyhedron with a one-face hull.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "atoms/drawing_offers.hpp"
#include "drawing/picture.hpp"
#include "drawing/polyhedron_picture.hpp"
#include "geometry/coord_hull.hpp"
#include "geometry/face_table.hpp"
#include "platform/screen_recording.hpp"
#include "test_support.hpp"

namespace {

using crystal::Flow;
using platform::ScreenCall;
using Op = ScreenCall::Op;
using Calls = std::vector<ScreenCall>;
using testing_support::LineSink;
using testing_support::LineSource;

// The cube edge is one internal unit, so the vertices lie at plus or minus 0.5.
constexpr double kHalf = 0.5;  // half the cube edge, internal unit

// The domain of the primitive cubic structure, by hand: the cube of the
// eight vertices (+-h, +-h, +-h), vertex number 4 [x > 0] + 2 [y > 0] + [z > 0],
// and its six faces, with an edge contact among the neighbours and a stale
// face row beyond the coordination list cut-off.
struct CubeDomain {
  crystal::NeighbourList<double> neighbours;
  crystal::FaceList<double> faces;
  crystal::DomainVertexTable<double> vertices;
  crystal::ProjectionFrame<double> frame;

  CubeDomain() {
    vertices.nv = 8;
    for (int v = 0; v < 8; ++v) {
      // Bit 4 of v sets the sign of x, bit 2 that of y and bit 1 that of z: v = 6 is (+h, +h, -h).
      vertices.vx[v] = (v & 4) ? kHalf : -kHalf;
      vertices.vy[v] = (v & 2) ? kHalf : -kHalf;
      vertices.vz[v] = (v & 1) ? kHalf : -kHalf;
    }
    struct Neighbour {
      double px, py, pz;
      int nvp;
      std::array<int, 4> fv;
    };
    const Neighbour list[] = {
        {1, 0, 0, 4, {4, 5, 7, 6}},   // face 1: +X
        {-1, 0, 0, 4, {0, 2, 3, 1}},  // face 2: -X
        {0.6, 0.8, 0, 2, {}},         // an edge contact: no face
        {0, 1, 0, 4, {2, 6, 7, 3}},   // face 3: +Y
        {0, -1, 0, 4, {0, 1, 5, 4}},  // face 4: -Y
        {0, 0, 1, 4, {1, 3, 7, 5}},   // face 5: +Z, towards the viewer
        {0, 0, -1, 4, {0, 4, 6, 2}},  // face 6: -Z, away from the viewer
        {0, 0, 1, 4, {}},             // beyond NLIST
    };
    int f = 0;
    for (int n = 0; n < 8; ++n) {
      neighbours.px[n] = list[n].px;
      neighbours.py[n] = list[n].py;
      neighbours.pz[n] = list[n].pz;
      neighbours.nvp[n] = list[n].nvp;
      // Only contacts with at least three vertices make a face, and only below index 7, the nlist
      // cut-off: the edge contact and the stale last row get none, which leaves six faces numbered
      // in neighbour order.
      if (list[n].nvp >= 3 && n < 7) {
        for (int k = 0; k < 4; ++k) faces.fv[f][k] = list[n].fv[k];
        faces.fcv[f] = 4;
        faces.fneighbour[f] = n;
        // face and fneighbour link a neighbour and its face both ways.
        neighbours.face[n] = f++;
      }
    }
    neighbours.nnb = 8;
    faces.nf = f;
    // nlist 7 leaves neighbour 8 out of the coordination list, although nnb counts it.
    faces.nlist = 7;
    // The a, b plane of a cubic cell: V = a downward, U = b to the right.
    frame.wmat = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    frame.cosuv = 0;
    frame.sinuv = 1;
    // Entry 0 of each shear pair serves picture 1, the orthogonal projection, and entry 1 serves
    // picture 2, the inclined one.
    frame.shearx = {0, 0.15};
    frame.sheary = {0, -0.2598};
  }

  crystal::DomainDrawingSubject Subject() const {
    // 4.0 is the Angstrom per internal unit: at 2.5 cm/Angstrom a half edge of 0.5 draws as 0.5 *
    // 4 * 2.5 = 5.
    return {"primitive cubic", "Po", "P m -3 m", frame, 4.0, neighbours, faces, vertices};
  }
};

struct DrawingRun {
  platform::RecordingScreen screen;
  LineSink display;
  LineSink listing;
  Flow flow = Flow::NewPass;

  // The whole offer runs here; keyboard lives only for this call, so each run needs all its
  // answers up front.
  DrawingRun(const CubeDomain& cube, std::vector<std::string> typed) {
    LineSource keyboard(std::move(typed));
    flow = crystal::OfferDomainDrawing(screen, keyboard, display, listing, cube.Subject());
  }
  // The calls of picture k (1 or 2), from its ClearScreen up to the next.
  Calls Picture(int k) const {
    Calls picture;
    int seen = 0;
    for (const ScreenCall& c : screen.calls) {
      if (c.op == Op::ClearScreen) ++seen;
      if (seen == k && !(c.op == Op::LeaveGraphics)) picture.push_back(c);
    }
    return picture;
  }
};

// With no values and a false flag, this compares equal to a recorded OutputText of the same text.
ScreenCall Text(const std::string& text) { return {Op::OutputText, {}, false, text}; }

// The calls that write the text at row, column.
Calls TextAt(int row, int column, const std::string& text) {
  return {{Op::SetTextPosition, {double(row), double(column)}}, Text(text)};
}

void AddText(Calls& calls, int row, int column, const std::string& text) {
  const Calls text_calls = TextAt(row, column, text);
  calls.insert(calls.end(), text_calls.begin(), text_calls.end());
}

bool Contains(const Calls& calls, const Calls& sequence) {
  // True when the sequence occurs as one contiguous run of calls.
  return std::search(calls.begin(), calls.end(), sequence.begin(), sequence.end()) != calls.end();
}

// The outlines drawn in `colour` in a picture: each a MoveTo and its LineTos.
std::vector<Calls> Outlines(const Calls& picture, int colour) {
  std::vector<Calls> outlines;
  // -1 matches no colour until the first SetDrawColour; a LineTo before any MoveTo in the colour
  // is dropped.
  int drawColour = -1;
  for (const ScreenCall& c : picture) {
    if (c.op == Op::SetDrawColour) drawColour = int(c.values[0]);
    if (drawColour != colour) continue;
    if (c.op == Op::MoveTo) outlines.push_back({c});
    if (c.op == Op::LineTo && !outlines.empty()) outlines.back().push_back(c);
  }
  return outlines;
}

// The outline of a face with the given vertices, projected with the shears.
Calls Outline(const CubeDomain& cube, std::array<int, 4> fv, double shx, double shy) {
  const double s = 10;  // 2.5 cm/Angstrom times 4 Angstrom
  const auto point = [&](int v) {
    const double x = cube.vertices.vx[v], y = cube.vertices.vy[v], z = cube.vertices.vz[v];
    // Screen x follows b plus the z shear and screen y is minus a plus its shear, so a points
    // down: with zero shears vertex 7, (h, h, h), lands at (5, -5).
    return std::array<double, 4>{(y + shy * z) * s, -(x + shx * z) * s};
  };
  // The move goes to the last vertex, and the four lines then run round to it again, which closes
  // the outline.
  Calls calls{{Op::MoveTo, point(fv[3])}};
  for (int v : fv) calls.push_back({Op::LineTo, point(v)});
  return calls;
}

TEST(DomainDrawing, PictureOneIsLaidOutAndDrawnAsTheMethodSays) {
  CubeDomain cube;
  // The scale, then one empty line for each picture's ENTER wait.
  DrawingRun run(cube, {"2.5", "", ""});
  EXPECT_EQ(run.flow, Flow::Next);
  EXPECT_EQ(run.display.lines,
            (std::vector<std::string>{"", " If you want to plot, give scale factor [cm/Angstrom]",
                                      "                      otherwise give 0"}));
  EXPECT_EQ(run.listing.lines,
            (std::vector<std::string>{"", "          Plot scale factor  2.50 cm/Angstrom"}));

  // Before any picture, the offer enters graphics, sets background colour 0 and text colour 7, and
  // sets a window that the frame rectangle later repeats.
  const Calls entering(run.screen.calls.begin(), run.screen.calls.begin() + 4);
  EXPECT_EQ(entering, (Calls{{Op::EnterGraphics},
                             {Op::SetBackgroundColour, {0}},
                             {Op::SetTextColour, {7}},
                             {Op::SetWindow, {-11.9f, -8.1f, 9.7f, 8.1f}, true}}));
  EXPECT_EQ(run.screen.calls.back().op, Op::LeaveGraphics);

  // Picture 1 holds the title rows, the viewing vectors in text colour 4, the projection and scale
  // on row 30, then the frame in draw colour 4 and the faces.
  Calls expected{{Op::ClearScreen}};
  AddText(expected, 1, 2, "primitive cubic                                   ");
  AddText(expected, 1, 52, "Po      ");
  AddText(expected, 1, 61, "Dirichlet domain");
  AddText(expected, 2, 2, "P m -3 m            ");
  expected.push_back({Op::SetTextColour, {4}});
  AddText(expected, 13, 2, "vectors:");
  AddText(expected, 15, 2, "downward");
  AddText(expected, 16, 2, " 1.0000");
  AddText(expected, 17, 2, "  .0000");
  AddText(expected, 18, 2, "  .0000");
  AddText(expected, 20, 2, "to right");
  AddText(expected, 21, 2, "  .0000");
  AddText(expected, 22, 2, " 1.0000");
  AddText(expected, 23, 2, "  .0000");
  AddText(expected, 25, 2, "perpend.");
  AddText(expected, 26, 2, "  .0000");
  AddText(expected, 27, 2, "  .0000");
  AddText(expected, 28, 2, " 1.0000");
  expected.push_back({Op::SetTextColour, {7}});
  AddText(expected, 30, 2, "orthogonal projection");
  AddText(expected, 30, 45, "scale factor:");
  AddText(expected, 30, 60, " 2.5");
  AddText(expected, 30, 65, "cm/A");
  // The frame rectangle repeats the graphics window, and the small filled ellipse is centred on
  // the origin.
  const Calls frame{{Op::SetLineStyle, {0xFFFF}},
                    {Op::SetDrawColour, {4}},
                    {Op::DrawRectangle, {-11.9f, -8.1f, 9.7f, 8.1f}, false},
                    {Op::FillEllipse, {-0.07f, -0.1f, 0.07f, 0.1f}, true},
                    // For U perpendicular to V the glyph is an L.
                    {Op::MoveTo, {-9.5, 3.0}},
                    {Op::LineTo, {-10.5, 3.0}},
                    {Op::LineTo, {-10.5, 2.0}}};
  expected.insert(expected.end(), frame.begin(), frame.end());
  // Only the back face (-Z) and the front face (+Z): the others are edge-on.
  const Calls back{{Op::SetDrawColour, {3}}, {Op::MoveTo, {5, 5}},  {Op::LineTo, {-5, 5}},
                   {Op::LineTo, {-5, -5}},   {Op::LineTo, {5, -5}}, {Op::LineTo, {5, 5}}};
  const Calls front{{Op::SetDrawColour, {15}}, {Op::MoveTo, {-5, -5}}, {Op::LineTo, {-5, 5}},
                    {Op::LineTo, {5, 5}},      {Op::LineTo, {5, -5}},  {Op::LineTo, {-5, -5}}};
  expected.insert(expected.end(), back.begin(), back.end());
  expected.insert(expected.end(), front.begin(), front.end());
  EXPECT_EQ(run.Picture(1), expected);
}

// The inclined shears leave no face edge-on, so all six are drawn, three in each pass.
TEST(DomainDrawing, PictureTwoDrawsThreeFacesInEachPassWithTheInclinedProjection) {
  CubeDomain cube;
  DrawingRun run(cube, {"2.5", "", ""});
  const Calls picture = run.Picture(2);
  ASSERT_FALSE(picture.empty());
  // Picture 2 names its projection as inclined at row 30.
  EXPECT_TRUE(Contains(picture, TextAt(30, 2, "inclined projection")));
  const double shx = 0.15, shy = -0.2598;
  // Turned away: +X, -Y, -Z; towards the viewer: -X, +Y, +Z; in face order.
  EXPECT_EQ(Outlines(picture, 3), (std::vector<Calls>{Outline(cube, {4, 5, 7, 6}, shx, shy),
                                                      Outline(cube, {0, 1, 5, 4}, shx, shy),
                                                      Outline(cube, {0, 4, 6, 2}, shx, shy)}));
  EXPECT_EQ(Outlines(picture, 15), (std::vector<Calls>{Outline(cube, {0, 2, 3, 1}, shx, shy),
                                                       Outline(cube, {2, 6, 7, 3}, shx, shy),
                                                       Outline(cube, {1, 3, 7, 5}, shx, shy)}));
}

TEST(DomainDrawing, AnswersAndEndsOfInput) {
  struct Case {
    const char* what;
    std::vector<std::string> typed;
    Flow flow;
    int pictures;
    std::size_t listed;
  };
  // A scale must exceed EPSX to draw: 1e-7 is declined, 2e-7 draws both pictures. A declined scale
  // lists nothing and draws nothing; end of input while a picture waits still counts that picture
  // and the scale listing.
  const Case cases[] = {
      {"scale at EPSX declines", {"1e-7"}, Flow::Next, 0, 0},
      {"zero declines", {"0"}, Flow::Next, 0, 0},
      {"a negative scale declines", {"-2"}, Flow::Next, 0, 0},
      {"just above EPSX draws", {"2e-7", "", ""}, Flow::Next, 2, 2},
      {"end of input at the question", {}, Flow::EndSection, 0, 0},
      {"end of input at the first wait", {"2.5"}, Flow::EndSection, 1, 2},
      {"end of input at the second wait", {"2.5", ""}, Flow::EndSection, 2, 2},
  };
  CubeDomain cube;
  for (const Case& c : cases) {
    DrawingRun run(cube, c.typed);
    EXPECT_EQ(run.flow, c.flow) << c.what;
    EXPECT_EQ(run.listing.lines.size(), c.listed) << c.what;
    const Calls& calls = run.screen.calls;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), ScreenCall{Op::ClearScreen}), c.pictures)
        << c.what;
    // However the offer ends, graphics mode has been left; an offer without pictures makes no
    // screen call at all.
    EXPECT_FALSE(run.screen.InGraphics()) << c.what;
    if (c.pictures > 0) {
      EXPECT_EQ(calls.back().op, Op::LeaveGraphics) << c.what;
    } else {
      EXPECT_TRUE(calls.empty()) << c.what;
    }
  }
}

TEST(DomainDrawing, NumbersTooWideShowAsAsterisks) {
  CubeDomain cube;
  // -12.5 shows as -12.5000 and 99.99996 rounds to 100.0000, eight columns each against the seven
  // of the field.
  cube.frame.wmat[0][0] = -12.5;
  cube.frame.wmat[1][1] = 99.99996;
  DrawingRun run(cube, {"123.4", "", ""});
  // 123.4 has no room in the five columns of the listing field either.
  EXPECT_EQ(run.listing.lines.back(), "          Plot scale factor ***** cm/Angstrom");
  const Calls picture = run.Picture(1);
  const auto shown = [&](const std::string& text) {
    return std::count(picture.begin(), picture.end(), Text(text));
  };
  EXPECT_EQ(shown("*******"), 2);  // -12.5000 and 100.0000 need 8 columns
  EXPECT_EQ(shown("****"), 1);     // the scale at row 30
}

// One face with the normal (0, 0, pz) over the square of the cube's +Z face.
template <typename Real>
crystal::PictureFaces<Real> OneFace(Real pz) {
  // A square face in the z = 0 plane; only pz decides whether it faces the viewer.
  crystal::PictureFaces<Real> faces;
  faces.pointCount = 4;
  faces.points[0] = {1, 1, 0};
  faces.points[1] = {1, -1, 0};
  faces.points[2] = {-1, -1, 0};
  faces.points[3] = {-1, 1, 0};
  faces.faceCount = 1;
  faces.normal[0] = {0, 0, pz};
  faces.vertexCount[0] = 4;
  faces.vertex[0] = {0, 1, 2, 3};
  return faces;
}

// The colour in which the only face of a picture is drawn, or -1.
int FaceColour(const Calls& calls) {
  // The draw colour at the last MoveTo outside colour 4, the colour of the frame and glyph, is the
  // face's colour; it stays -1 when no face was drawn.
  int colour = -1;
  int drawn = -1;
  for (const ScreenCall& c : calls) {
    if (c.op == Op::SetDrawColour) colour = int(c.values[0]);
    if (c.op == Op::MoveTo && colour != 4) drawn = colour;
  }
  return drawn;
}

TEST(DrawPicture, VisibilityTolerances) {
  struct Case {
    const char* what;
    double pz;
    bool single;  // single precision with EPSH, else double with EPSP
    int colour;
  };
  // Above the tolerance the face faces the viewer and is drawn in 15, below minus the tolerance in
  // 3; a normal within it, equal to it included, is edge-on and not drawn.
  const Case cases[] = {
      {"towards, beyond EPSH", 2e-5, true, 15},  {"within EPSH", 5e-6, true, -1},
      {"away, beyond EPSH", -2e-5, true, 3},     {"at EPSH", 1e-5, true, -1},
      {"towards, beyond EPSP", 5e-9, false, 15}, {"within EPSP", 5e-10, false, -1},
      {"away, beyond EPSP", -5e-9, false, 3},    {"edge-on", 0, false, -1},
  };
  // A default layout has no glyph.
  const crystal::PictureLayout layout;
  for (const Case& c : cases) {
    platform::RecordingScreen screen;
    if (c.single) {
      crystal::DrawPicture<float>(screen, OneFace<float>(float(c.pz)), layout, 0, 0, 1,
                                  crystal::EPSH);
    } else {
      crystal::DrawPicture<double>(screen, OneFace<double>(c.pz), layout, 0, 0, 1, 1e-9);
    }
    EXPECT_EQ(FaceColour(screen.calls), c.colour) << c.what;
    // No glyph without one in the layout.
    EXPECT_EQ(
        std::count(screen.calls.begin(), screen.calls.end(), ScreenCall{Op::MoveTo, {-9.5, 3.0}}),
        0)
        << c.what;
  }
}

TEST(DrawPicture, FacesWithVerticesOutsideTheTableAreNotDrawn) {
  crystal::PictureFaces<double> faces = OneFace<double>(1);
  // Vertex index 4 lies past the four points, so the face is skipped; then a vertexCount beyond
  // MAXFV is skipped too. The screen is reused, so -1 both times means neither call drew the face.
  faces.vertex[0][2] = 4;  // only 4 points
  platform::RecordingScreen screen;
  crystal::DrawPicture<double>(screen, faces, {}, 0, 0, 1, 1e-9);
  EXPECT_EQ(FaceColour(screen.calls), -1);
  faces.vertex[0][2] = 2;
  faces.vertexCount[0] = crystal::MAXFV + 1;
  crystal::DrawPicture<double>(screen, faces, {}, 0, 0, 1, 1e-9);
  EXPECT_EQ(FaceColour(screen.calls), -1);
}

TEST(PolyhedronDrawing, HullFacesInTheirOrderWithThePolyhedronTexts) {
  crystal::FaceTable table;
  table.cnf = 3;
  // Table entries 0, 1 and 2 are the unit vectors along x, y and z, the points the hull face
  // refers to.
  table.entry[0].ccx = 1;  // the three unit vectors
  table.entry[1].ccy = 1;
  table.entry[2].ccz = 1;
  const std::string title = "tetrahedral corner";
  crystal::ViewFrame<float> view;
  view.wmat = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  view.sinuv = 1;
  view.shearx = {0, 0.15f};
  view.sheary = {0, -0.2598f};
  crystal::HullFaces hull;
  hull.nhf = 1;
  // The one hull face has the normal (1, 1, 1) / sqrt 3, which faces the viewer.
  hull.hfx[0] = hull.hfy[0] = hull.hfz[0] = 0.57735f;
  hull.hnv[0] = hull.hcv[0] = 3;
  hull.hiv[0] = {2, 0, 1};
  const std::string name = "O1", group = "F d -3 m";
  // 1.5 is the scale shown at row 30, and 3.0 is the drawing scale s that the outline below uses.
  const crystal::PolyhedronPicture picture{table, hull, view, title, name, group, 1.5f, 3.0f, 2};

  platform::RecordingScreen screen;
  LineSource keyboard({""});  // end of input at the second picture's wait
  EXPECT_EQ(crystal::DrawCoordPolyhedron(screen, keyboard, picture),
            crystal::DrawingEnd::EndOfInput);
  EXPECT_EQ(screen.calls.back().op, Op::LeaveGraphics);
  const Calls& calls = screen.calls;
  EXPECT_TRUE(Contains(calls, TextAt(1, 61, "coord. polyhedron")));
  EXPECT_TRUE(Contains(calls, TextAt(2, 2, "F d -3 m            ")));
  EXPECT_TRUE(Contains(calls, TextAt(30, 60, " 1.5")));
  // Front face in picture 1: a move to entry 2 (HIV order 2, 0, 1: last is
  // 1), then lines to entries 2, 0, 1, at s = CMSCALE = 3.
  const Calls outline{{Op::MoveTo, {3, -0.0}},
                      {Op::LineTo, {0, -0.0}},
                      {Op::LineTo, {0, -3}},
                      {Op::LineTo, {3, -0.0}}};
  EXPECT_TRUE(Contains(calls, outline));
}

}  // namespace

// Any answer other than 0 asks for the polyhedron, negative ones included; the prompt is the same
// four lines whatever the answer.
TEST(CoordPolyhedronOffer, TakesAnyNonZeroAnswer) {
  for (const auto& [answer, wanted] :
       std::vector<std::pair<std::string, bool>>{{"0", false}, {"1", true}, {"-4", true}}) {
    LineSource keyboard({answer});
    LineSink screen;
    EXPECT_EQ(crystal::OfferCoordPolyhedron(keyboard, screen), wanted) << answer;
    EXPECT_EQ(screen.lines, (std::vector<std::string>{"", " Coordination polyhedron of this atom ?",
                                                      "    0 = no", "    1 = yes"}));
  }
}
