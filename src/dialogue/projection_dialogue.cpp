/*
 * Asks for the plane of projection, either as one of three lattice planes or as two typed vectors,
 * and hands the vectors to BuildProjectionFrame. The question repeats until the vectors span a
 * plane, and the accepted frame is then written to the listing. The chosen u and v become the
 * horizontal and downward directions. End of input at any read ends the section.
 */
#include "dialogue/projection_dialogue.hpp"

#include <cstdint>

#include "textio/free_format.hpp"
#include "textio/records.hpp"

namespace crystal {
namespace {

using textio::Handling;
using textio::ReadStatus;
using textio::Record;

void ShowPlaneQuestion(textio::RecordSink& screen) {
  screen.WriteRecord("");
  screen.WriteRecord(" Specify plane of projection");
  screen.WriteRecord("     1 = b,c plane");
  screen.WriteRecord("     2 = a,c plane");
  screen.WriteRecord("     3 = a,b plane");
  screen.WriteRecord("     0 = any other plane");
}

void ShowVectorQuestion(textio::RecordSink& screen) {
  screen.WriteRecord("");
  screen.WriteRecord(" Give the components of 2 vectors defining the plane");
  screen.WriteRecord(" of projection :");
  screen.WriteRecord("    first vector will point horizontal to the right,");
  screen.WriteRecord("    second vector will point downward");
}

// Three fields, each 9 wide with 4 decimals, so a component of 0.5 reads "   0.5000".
template <typename Real>
Record& VectorFields(Record& record, const Fractional<Real>& w) {
  return record.Fixed(w.x, 9, 4).Fixed(w.y, 9, 4).Fixed(w.z, 9, 4);
}

}  // namespace

template <typename Real>
Flow AskPlaneOfProjection(textio::RecordSource& keyboard, textio::RecordSink& screen,
                          Fractional<Real>& u, Fractional<Real>& v) {
  ShowPlaneQuestion(screen);
  std::int32_t iproj = 0;
  // Any status other than Success, end of input included, ends the section.
  if (textio::ReadFreeFormat(keyboard, {&iproj}, Handling::EndOfInput) != ReadStatus::Success) {
    return Flow::EndSection;
  }
  switch (iproj) {
    // u is the horizontal direction and v the downward one: plane 1 puts c to the right and b
    // downward.
    case 1:
      u = {0, 0, 1};
      v = {0, 1, 0};
      return Flow::Next;
    case 2:
      u = {1, 0, 0};
      v = {0, 0, 1};
      return Flow::Next;
    case 3:
      u = {0, 1, 0};
      v = {1, 0, 0};
      return Flow::Next;
    // 0 and any number outside 1-3 fall through to the typed vectors.
    default:
      break;
  }
  ShowVectorQuestion(screen);
  const textio::ReadStatus status =
      textio::ReadFreeFormat(keyboard, {&u.x, &u.y, &u.z, &v.x, &v.y, &v.z}, Handling::EndOfInput);
  return status == ReadStatus::Success ? Flow::Next : Flow::EndSection;
}

template <typename Real>
void WriteProjectionListing(textio::RecordSink& listing, const ProjectionFrame<Real>& frame) {
  listing.WriteRecord("");
  Record().Blanks(10).Text("Vectors defining plane of projection").WriteTo(listing);
  Record line;
  line.Blanks(10);
  VectorFields(line, frame.u).Text("     horizontal to the right").WriteTo(listing);
  // A fresh Record is needed for each line because the one built above still holds its fields.
  line = Record();
  line.Blanks(10);
  VectorFields(line, frame.v).Text("     downward").WriteTo(listing);
  listing.WriteRecord("");
  Record().Blanks(10).Text("Vector perpendicular to plane of projection   ").WriteTo(listing);
  // Only u and v are listed as typed; the normal is taken from the frame as BuildProjectionFrame
  // left it.
  const Fractional<Real> normal{frame.wmat[2][0], frame.wmat[2][1], frame.wmat[2][2]};
  line = Record();
  line.Blanks(10);
  VectorFields(line, normal).WriteTo(listing);
  textio::WriteEmptyRecords(listing, 2);
}

template <typename Real>
Flow ChooseProjection(const ProjectionIo& io, const MetricBlock<Real>& metric,
                      const Settings<Real>& settings, ProjectionFrame<Real>& frame) {
  // The question starts from the frame's current vectors, which a fixed plane or a successful
  // vector read then overwrites.
  Fractional<Real> u = frame.u;
  Fractional<Real> v = frame.v;
  for (;;) {
    if (AskPlaneOfProjection(io.keyboard, io.screen, u, v) == Flow::EndSection) {
      return Flow::EndSection;
    }
    // A refused pair loops back to the plane question, not only to the vector question.
    if (BuildProjectionFrame(u, v, metric, settings.epsX, frame) == FrameStatus::Built) break;
    io.screen.WriteRecord("");
    io.screen.WriteRecord(" These two vectors do not span a plane.");
  }
  WriteProjectionListing(io.listing, frame);
  return Flow::Next;
}

#define CRYSTAL_PROJECTION_DIALOGUE_INSTANCES(Real)                                              \
  template Flow AskPlaneOfProjection<Real>(textio::RecordSource&, textio::RecordSink&,           \
                                           Fractional<Real>&, Fractional<Real>&);                \
  template void WriteProjectionListing<Real>(textio::RecordSink&, const ProjectionFrame<Real>&); \
  template Flow ChooseProjection<Real>(const ProjectionIo&, const MetricBlock<Real>&,            \
                                       const Settings<Real>&, ProjectionFrame<Real>&);
CRYSTAL_PROJECTION_DIALOGUE_INSTANCES(float)
CRYSTAL_PROJECTION_DIALOGUE_INSTANCES(double)
#undef CRYSTAL_PROJECTION_DIALOGUE_INSTANCES

}  // namespace crystal
