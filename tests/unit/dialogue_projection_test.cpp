// The projection frame: construction, dialogue and listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dialogue/projection_dialogue.hpp"
#include "geometry/projection_frame.hpp"
#include "test_support.hpp"
#include "textio/failure.hpp"

namespace {

using crystal::Flow;
using crystal::Fractional;
using crystal::FrameStatus;
using crystal::MetricBlock;
using crystal::ProjectionFrame;
using testing_support::LineSink;
using testing_support::LineSource;

// Builds the metric tensor block for the given cell and settings. It only EXPECTs the Cell status,
// so a failing setup is reported but the test goes on with whatever SetUpMetric left in m.
template <typename Real>
MetricBlock<Real> Metric(crystal::LatticeConstants<Real> l, const crystal::Settings<Real>& s) {
  MetricBlock<Real> m;
  EXPECT_EQ(crystal::SetUpMetric(l, s, m), crystal::LatticeStatus::Cell);
  return m;
}

// The double shorthand uses the kAtomProgram settings, which every double test here shares.
MetricBlock<double> Metric(crystal::LatticeConstants<double> l) {
  return Metric(l, crystal::kAtomProgram);
}

// Tolerance 1e-7 is passed to BuildProjectionFrame; anything but Built is reported, and the frame
// is returned as it stands.
ProjectionFrame<double> Build(const Fractional<double>& u, const Fractional<double>& v,
                              const MetricBlock<double>& m) {
  ProjectionFrame<double> f;
  EXPECT_EQ(crystal::BuildProjectionFrame(u, v, m, 1e-7, f), FrameStatus::Built);
  return f;
}

// A tolerance of 0 demands exact equality, which the axis-aligned cases below rely on.
void ExpectNear(const Fractional<double>& a, const Fractional<double>& b, double tol = 1e-7) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Collects the lines WriteProjectionListing emits, so tests can index them as in the full listing
// shown in TypedVectorsAndTheirListing.
std::vector<std::string> ListingOf(const ProjectionFrame<double>& f) {
  LineSink listing;
  crystal::WriteProjectionListing(listing, f);
  return listing.lines;
}

// With U = b and V = a in a cube, the frame axes land exactly on a, b and c, so they are compared
// with zero tolerance.
TEST(ProjectionFrame, CubicABPlaneHasCTowardsTheViewer) {
  const ProjectionFrame<double> f = Build({0, 1, 0}, {1, 0, 0}, Metric({4, 4, 4, 90, 90, 90}));
  ExpectNear(f.ex, {1, 0, 0}, 0);
  ExpectNear(f.ey, {0, 1, 0}, 0);
  ExpectNear(f.ez, {0, 0, 1}, 0);
  // Element 6 is the component line under "Vector perpendicular to plane of projection"; zero is
  // written as ".0000" with no leading digit.
  EXPECT_EQ(ListingOf(f)[6], "              .0000    .0000   1.0000");

  // The same cube in single precision, with the kVoidProgram settings and a looser 1e-6f
  // tolerance, must still give ez.z exactly 1.
  ProjectionFrame<float> single;
  ASSERT_EQ(crystal::BuildProjectionFrame<float>(
                {0, 1, 0}, {1, 0, 0}, Metric<float>({4, 4, 4, 90, 90, 90}, crystal::kVoidProgram),
                1e-6f, single),
            FrameStatus::Built);
  EXPECT_EQ(single.ez.z, 1.0f);
}

TEST(ProjectionFrame, HexagonalAngleBetweenTheVectors) {
  const ProjectionFrame<double> f = Build({0, 1, 0}, {1, 0, 0}, Metric({3, 3, 5, 90, 90, 120}));
  // U = b and V = a with gamma = 120 degrees, so cosuv = cos 120 = -0.5 and sinuv = sqrt(3)/2 =
  // 0.8660254.
  EXPECT_NEAR(f.cosuv, -0.5, 1e-12);
  EXPECT_NEAR(f.sinuv, 0.8660254, 1e-7);
}

// U = (1,1,0) normalised gives ey = (r,r,0) with r = sqrt(0.5), and V = (0,0,2) gives ex =
// (0,0,1). The third axis ex x ey = (0*0 - 1*r, 1*r - 0*0, 0) = (-r, r, 0).
TEST(ProjectionFrame, TypedVectorsAndTheirListing) {
  const ProjectionFrame<double> f = Build({1, 1, 0}, {0, 0, 2}, Metric({4, 4, 4, 90, 90, 90}));
  const double r = std::sqrt(0.5);
  ExpectNear(f.ey, {r, r, 0});
  ExpectNear(f.ex, {0, 0, 1});
  ExpectNear(f.ez, {-r, r, 0});
  // Every listing line except the blank ones starts with this ten-space indent.
  const std::string ten(10, ' ');
  EXPECT_EQ(ListingOf(f), (std::vector<std::string>{
                              "",
                              ten + "Vectors defining plane of projection",
                              ten + "   1.0000   1.0000    .0000     horizontal to the right",
                              ten + "    .0000    .0000   2.0000     downward",
                              "",
                              ten + "Vector perpendicular to plane of projection   ",
                              ten + "  -1.0000   1.0000    .0000",
                              "",
                              "",
                          }));
}

TEST(ProjectionFrame, ObliqueFrameIsOrthonormalAndRightHanded) {
  const MetricBlock<double> m = Metric({5, 6, 7, 80, 95, 110});
  const Fractional<double> u{1, 2, 0}, v{0, 1, 3};
  const ProjectionFrame<double> f = Build(u, v, m);
  // Squared length d^T G d from the metric. The off-diagonal terms are doubled because G is
  // symmetric.
  auto length2 = [&](const Fractional<double>& d) {
    return m.g11 * d.x * d.x + m.g22 * d.y * d.y + m.g33 * d.z * d.z +
           2 * (m.g12 * d.x * d.y + m.g13 * d.x * d.z + m.g23 * d.y * d.z);
  };
  // An axis, an arbitrary vector and U and V themselves must keep their metric length in Cartesian
  // form and must convert back unchanged.
  for (const Fractional<double>& d :
       {Fractional<double>{1, 0, 0}, Fractional<double>{0.3, -0.7, 0.2}, u, v}) {
    const crystal::Cartesian<double> p = crystal::ToCartesian(f, d);
    EXPECT_NEAR(p.x * p.x + p.y * p.y + p.z * p.z, length2(d), 1e-12);
    ExpectNear(crystal::ToFractional(f, p), d, 1e-12);
  }
  // U points to the right (Y), V lies in the X-Y plane with X downward.
  const crystal::Cartesian<double> pu = crystal::ToCartesian(f, u);
  const crystal::Cartesian<double> pv = crystal::ToCartesian(f, v);
  EXPECT_NEAR(pu.x, 0, 1e-12);
  EXPECT_NEAR(pu.z, 0, 1e-12);
  EXPECT_GT(pu.y, 0);
  EXPECT_GT(pv.x, 0);
  EXPECT_NEAR(pv.z, 0, 1e-12);
  // Determinant of the three axes' components; a positive value means ex, ey, ez keep the
  // handedness of the cell axes.
  const double det = f.ex.x * (f.ey.y * f.ez.z - f.ez.y * f.ey.z) -
                     f.ey.x * (f.ex.y * f.ez.z - f.ez.y * f.ex.z) +
                     f.ez.x * (f.ex.y * f.ey.z - f.ey.y * f.ex.z);
  EXPECT_GT(det, 0);
  // The third row of wmat is scaled so that its largest component has magnitude 1, matching the
  // "-1.0000 1.0000 .0000" perpendicular line in the listing test.
  EXPECT_NEAR(std::max({std::fabs(f.wmat[2][0]), std::fabs(f.wmat[2][1]), std::fabs(f.wmat[2][2])}),
              1.0, 1e-15);
}

// Cases: a zero vector in either place, an antiparallel pair and a parallel pair. None spans a
// plane.
TEST(ProjectionFrame, VectorsThatSpanNoPlaneLeaveTheFrameUnchanged) {
  const MetricBlock<double> m = Metric({5, 6, 7, 80, 95, 110});
  const std::vector<std::pair<Fractional<double>, Fractional<double>>> cases = {
      {{0, 0, 0}, {1, 0, 0}},
      {{1, 0, 0}, {0, 0, 0}},
      {{1, 2, 0}, {-2, -4, 0}},
      {{1, 1, 1}, {3, 3, 3}}};
  for (const auto& [u, v] : cases) {
    ProjectionFrame<double> f;
    // A cosine of 7 is impossible, so any write to the frame before the Undefined return would
    // show up here.
    f.cosuv = 7;
    EXPECT_EQ(crystal::BuildProjectionFrame(u, v, m, 1e-7, f), FrameStatus::Undefined);
    EXPECT_EQ(f.cosuv, 7.0);
  }
}

// Each case holds the typed lines, the returned Flow, the expected U and V, and whether the prompt
// for two vectors follows the menu.
TEST(PlaneOfProjection, QuestionsAndAnswers) {
  struct Case {
    std::vector<std::string> typed;
    Flow flow;
    Fractional<double> u, v;
    bool vectorsAsked;
  };
  // Choice 9 is not on the menu and falls through to the vector prompt. The six components are
  // read free-format across the lines "1 1" and "0 0 0 2". An empty keyboard ends the section with
  // U and V untouched, and input ending after U leaves V at zero.
  const std::vector<Case> cases = {
      {{"1"}, Flow::Next, {0, 0, 1}, {0, 1, 0}, false},
      {{"2"}, Flow::Next, {1, 0, 0}, {0, 0, 1}, false},
      {{"3"}, Flow::Next, {0, 1, 0}, {1, 0, 0}, false},
      {{"9", "1 1", "0 0 0 2"}, Flow::Next, {1, 1, 0}, {0, 0, 2}, true},
      {{}, Flow::EndSection, {}, {}, false},
      {{"0", "1 1 0"}, Flow::EndSection, {1, 1, 0}, {}, true},
  };
  for (const auto& c : cases) {
    LineSource keyboard(c.typed);
    LineSink screen;
    Fractional<double> u{}, v{};
    EXPECT_EQ(crystal::AskPlaneOfProjection(keyboard, screen, u, v), c.flow);
    ExpectNear(u, c.u, 0);
    ExpectNear(v, c.v, 0);
    std::vector<std::string> expected = {"",
                                         " Specify plane of projection",
                                         "     1 = b,c plane",
                                         "     2 = a,c plane",
                                         "     3 = a,b plane",
                                         "     0 = any other plane"};
    if (c.vectorsAsked) {
      expected.insert(expected.end(),
                      {"", " Give the components of 2 vectors defining the plane",
                       " of projection :", "    first vector will point horizontal to the right,",
                       "    second vector will point downward"});
    }
    EXPECT_EQ(screen.lines, expected);
  }

  // A non-numeric answer is not treated as end of section; it throws textio::Failure.
  LineSource malformed({"x"});
  LineSink screen;
  Fractional<double> u{}, v{};
  EXPECT_THROW(crystal::AskPlaneOfProjection(malformed, screen, u, v), textio::Failure);
}

TEST(PlaneOfProjection, ParallelVectorsAreAskedAgain) {
  // The parallel pair (1,0,0), (2,0,0) prints a message and the menu again. The answer "3" then
  // picks the a,b plane, so U = b and the perpendicular axis is c.
  LineSource keyboard({"0", "1 0 0 2 0 0", "3"});
  LineSink screen, listing;
  ProjectionFrame<double> f;
  const crystal::ProjectionIo io{keyboard, screen, listing};
  EXPECT_EQ(crystal::ChooseProjection(io, Metric({4, 4, 4, 90, 90, 90}), crystal::kAtomProgram, f),
            Flow::Next);
  EXPECT_NE(std::find(screen.lines.begin(), screen.lines.end(),
                      " These two vectors do not span a plane."),
            screen.lines.end());
  ExpectNear(f.u, {0, 1, 0}, 0);
  ExpectNear(f.ez, {0, 0, 1}, 0);
  // Nine lines, the same shape as the full listing in TypedVectorsAndTheirListing.
  EXPECT_EQ(listing.lines.size(), 9u);

  // The single line gives U = 0 and V = (1,0,0), which span no plane. Input then ends while the
  // question is asked again, so the section ends with nothing listed.
  LineSource ended({"0", "0 0 0 1 0 0"});
  LineSink listing2;
  const crystal::ProjectionIo io2{ended, screen, listing2};
  EXPECT_EQ(crystal::ChooseProjection(io2, Metric({4, 4, 4, 90, 90, 90}), crystal::kAtomProgram, f),
            Flow::EndSection);
  EXPECT_TRUE(listing2.lines.empty());
}

}  // namespace
