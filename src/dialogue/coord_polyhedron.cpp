/*
 * Runs the coordination-polyhedron dialogue for one centre. CoordPolyhedron asks the puckering
 * limit once, then repeats RunCalculation while the user asks for a recalculation. Each
 * calculation trims the FaceTable with the coord_dialogue steps, builds the supporting-plane hull
 * into the shared HullFaces, checks it, orders its faces and measures the volume, and writes the
 * listing section. A note from the checks offers a recalculation on the trimmed table instead of a
 * drawing. Without a note, the variant's inside marking runs and the plot question follows. The
 * FaceTable, PuckeringLimit and HullFaces are edited in place and outlive the call.
 */
#include "dialogue/coord_polyhedron.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "dialogue/plot_question.hpp"
#include "dialogue/questions.hpp"
#include "dialogue/stops.hpp"
#include "drawing/polyhedron_picture.hpp"
#include "geometry/constants.hpp"
#include "geometry/settings.hpp"
#include "textio/free_format.hpp"
#include "textio/records.hpp"

namespace crystal {

namespace {

// The four streams that every step reads from or writes to, held by reference; they belong to the
// caller of CoordPolyhedron.
struct Dialogue {
  textio::RecordSource& keyboard;
  textio::RecordSink& screen;
  textio::RecordSink& listing;
  platform::Screen& graphics;
};

// Recalculate makes CoordPolyhedron run another calculation on the table as the last one left it;
// every other ending, a stop included, is Finished.
enum class CalculationEnd { Finished, Recalculate };

// The puckering limit, asked at the first polyhedron of a pass: a value
// above EPSH (Angstrom) replaces the limit for the rest of the pass.
void AskPuckeringLimit(const Dialogue& io, PuckeringLimit& puckering) {
  // ASKPUCK is cleared below whatever the answer, so the question comes once per pass until a
  // restart sets it again.
  if (!puckering.ASKPUCK) return;
  textio::WriteEmptyRecords(io.screen, 1);
  io.screen.WriteRecord(" Do you want to change the limiting value of .2 ");
  io.screen.WriteRecord(" for the puckering of the faces of the coord. polyhedra?");
  io.screen.WriteRecord("        Give 0, if not,");
  io.screen.WriteRecord("        else give the new value.");
  float answer = 0;
  textio::ReadFreeFormat(io.keyboard, {&answer}, textio::Handling::None);
  // An answer of 0, a negative number or anything up to EPSH keeps the current limit.
  if (answer > EPSH) puckering.PUCKLIM = answer;
  puckering.ASKPUCK = false;
}

// The start of a calculation up to the end of the trimming.
template <typename Real>
void TrimNeighbours(const Dialogue& io, const PolyhedronCentre<Real>& centre, FaceTable& table,
                    const PolyhedronContext& context, const AngstromScale<Real>& scale,
                    const PolyhedronVariant& variant) {
  ShowPolyhedronHeading(io.screen, centre);
  if (variant.headingAtEveryCalculation) {
    textio::WriteEmptyRecords(io.listing, 1);
    ListPolyhedronHeadingLine(io.listing, centre);
  }
  // This is called at each calculation, so a recalculation starts from the table as the previous
  // trimming left it.
  ProposeDefaultCoordination(table, context.omlim);
  ShowNeighbourTable(io.screen, table, scale);
  AskLastNeighbour(io.keyboard, io.screen, table);
  AskOmissions(io.keyboard, io.screen, table, scale);
}

void ShowHullStop(const Dialogue& io, HullStatus status) {
  // Only failing statuses arrive here; any status other than TooManyFaces is shown as the
  // face-vertex stop.
  const StopKind kind =
      status == HullStatus::TooManyFaces ? StopKind::HullFacesFull : StopKind::HullFaceVerticesFull;
  ShowStop(kind, StopOutput{io.screen, io.keyboard, &io.listing});
}

void WriteNote(const Dialogue& io, std::string_view text) {
  textio::WriteEmptyRecords(io.screen, 1);
  // The screen line starts one column in and the listing line ten columns in, in line with the
  // listing's other indented records.
  textio::Record().Blanks(1).Text(text).WriteTo(io.screen);
  textio::WriteEmptyRecords(io.listing, 1);
  textio::Record().Blanks(10).Text(text).WriteTo(io.listing);
}

// The convexity and centred-face checks; each note at most once, at the
// first entry that calls for it. Returns whether a note was given.
bool CheckHull(const Dialogue& io, const FaceTable& table, const HullFaces& hull) {
  bool notConvex = false;
  bool centred = false;
  for (int e = 0; e < table.cnf; ++e) {
    // The flags keep a later entry with the same nface value from repeating its note; both notes
    // can appear in one check.
    if (hull.nface[e] == 0 && !notConvex) {
      WriteNote(io, "Coordination polyhedron not convex.");
      notConvex = true;
    }
    if (hull.nface[e] == 1 && !centred) {
      WriteNote(io, "A face of the polyhedron is centered.");
      centred = true;
    }
  }
  return notConvex || centred;
}

float PairDistance(const FaceTable& table, int i, int j) {
  const float dx = table.entry[i].ccx - table.entry[j].ccx;
  const float dy = table.entry[i].ccy - table.entry[j].ccy;
  const float dz = table.entry[i].ccz - table.entry[j].ccz;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The angle i-centre-j in degrees.
float CentralAngle(const FaceTable& table, int i, int j) {
  const float dot =
      table.entry[i].ccx * table.entry[j].ccx + table.entry[i].ccy * table.entry[j].ccy + table.entry[i].ccz * table.entry[j].ccz;
  // Clamped so that rounding cannot push the cosine outside the domain of acos; for example,
  // 1.0000001 from two collinear neighbours is read as 1, which gives an angle of 0.
  const float cosine = std::clamp(dot / (table.entry[i].cdist * table.entry[j].cdist), -1.0f, 1.0f);
  const float radiansPerDegree = kPi<float> / 180.0f;
  return std::acos(cosine) / radiansPerDegree;
}

template <typename Real>
void ListPairs(textio::RecordSink& listing, const FaceTable& table, const HullFaces& hull,
               const AngstromScale<Real>& scale) {
  // Each unordered pair appears once, numbered 1-based: cnf 4 gives rows 1-2, 1-3, 1-4, 2-3, 2-4
  // and 3-4; a cnf below 2 writes no rows.
  for (int i = 0; i < table.cnf - 1; ++i) {
    for (int j = i + 1; j < table.cnf; ++j) {
      textio::Record row;
      row.Blanks(10)
          .Integer(i + 1, 3)
          .Integer(j + 1, 4)
          .Fixed(scale.Length(PairDistance(table, i, j)), 14, 3)
          .Fixed(CentralAngle(table, i, j), 10, 1);
      if (SharesHullEdge(hull, i, j)) row.Blanks(4).Text("edge");
      row.WriteTo(listing);
    }
  }
}

// The neighbour lines of the listing; returns the largest distance among them.
template <typename Real>
float ListNeighbours(textio::RecordSink& listing, const FaceTable& table,
                     const AngstromScale<Real>& scale) {
  float dmax = 0;
  for (int e = 0; e < table.cnf; ++e) {
    // dmax stays in the internal unit, as the inside marking receives it; with no included
    // neighbours it is 0.
    if (table.entry[e].cdist > dmax) dmax = table.entry[e].cdist;
    textio::Record row;
    row.Blanks(10);
    AppendNeighbourFields(row, table, e, scale.Length(table.entry[e].cdist),
                          scale.ListedArea(table.entry[e].carea));
    row.WriteTo(listing);
  }
  return dmax;
}

// The polyhedron's section of the listing; returns the largest distance of
// the included neighbours.
template <typename Real>
float ListPolyhedron(textio::RecordSink& listing, const PolyhedronCentre<Real>& centre,
                     const FaceTable& table, const HullFaces& hull, float vol,
                     const AngstromScale<Real>& scale, const PolyhedronVariant& variant) {
  // With the heading at every calculation, TrimNeighbours has already listed it, so only the other
  // variant opens the section here.
  if (!variant.headingAtEveryCalculation) {
    textio::WriteEmptyRecords(listing, 2);
    ListPolyhedronHeadingLine(listing, centre);
  }
  // Shift 9 moves the headings over the 9 columns by which the listing's rows sit further in than
  // the screen's.
  WriteNeighbourTableHeading(listing, 9);
  const float dmax = ListNeighbours(listing, table, scale);
  textio::WriteEmptyRecords(listing, 1);
  textio::Record().Blanks(10).Text("neighbours    distance    angle").WriteTo(listing);
  ListPairs(listing, table, hull, scale);
  textio::WriteEmptyRecords(listing, 1);
  textio::Record()
      .Blanks(10)
      .Text("Volume of the coordination polyhedron")
      .Fixed(scale.Volume(vol), 6, 1)
      .WriteTo(listing);
  return dmax;
}

bool AskRecalculation(const Dialogue& io) {
  textio::WriteEmptyRecords(io.screen, 1);
  io.screen.WriteRecord(" Calculation of this polyhedron with another coordination  number ?");
  io.screen.WriteRecord("        Give 0, if not,");
  io.screen.WriteRecord("        give 1, otherwise.");
  // Any non-zero number asks for the recalculation.
  return ReadIntegerAnswer(io.keyboard) != 0;
}

// The plot question; true with the scale (cm per Angstrom) when a drawing is
// wanted, which the listing records.
bool AskPlotScale(const Dialogue& io, float& scale) {
  WritePlotQuestion(io.screen);
  // Reset first so that the comparison below sees 0, not an earlier value, if the read leaves it
  // untouched.
  scale = 0;
  const textio::ReadStatus status =
      textio::ReadFreeFormat(io.keyboard, {&scale}, textio::Handling::EndOfInput);
  // !(scale > EPSH) also refuses a NaN; 0, a negative number and end of input all mean no drawing,
  // and nothing is listed.
  if (status == textio::ReadStatus::EndOfInput || !(scale > EPSH)) return false;
  WritePlotScaleLine(io.listing, scale);
  return true;
}

// The two pictures of the polyhedron, at `scale` cm per Angstrom. End of
// input at a picture's wait ends the drawing as the last wait does.
template <typename Real>
void DrawPolyhedron(const Dialogue& io, const PolyhedronCentre<Real>& centre,
                    const FaceTable& table, const PolyhedronContext& context,
                    const HullFaces& hull, float scale) {
  // Centimetres per internal unit, multiplied in the program's precision: 2 cm/Angstrom with
  // abcmax 10 gives 20.
  const float cmscale =
      static_cast<float>(static_cast<Real>(scale) * static_cast<Real>(context.abcmax));
  DrawCoordPolyhedron(io.graphics, io.keyboard,
                      PolyhedronPicture{table, hull, context.view, context.title, centre.name,
                                        context.csgsym, scale, cmscale, context.abcmax});
}

template <typename Real>
CalculationEnd RunCalculation(const Dialogue& io, const PolyhedronCentre<Real>& centre,
                              FaceTable& table, const PolyhedronContext& context,
                              const PuckeringLimit& puckering, HullFaces& hull,
                              const PolyhedronVariant& variant) {
  const AngstromScale<Real> scale(context);
  TrimNeighbours(io, centre, table, context, scale, variant);
  const HullStatus status =
      BuildSupportingPlaneHull(table, InternalPuckeringLimit<Real>(puckering, context), hull);
  if (status != HullStatus::Built) {
    ShowHullStop(io, status);
    return CalculationEnd::Finished;
  }
  const bool noted = CheckHull(io, table, hull);
  const float vol = OrderHullFacesAndMeasureVolume(table, hull);
  const float dmax = ListPolyhedron(io.listing, centre, table, hull, vol, scale, variant);
  // After a note, neither the inside marking nor the plot question is reached.
  if (noted) return AskRecalculation(io) ? CalculationEnd::Recalculate : CalculationEnd::Finished;
  // Runs only for a variant that sets it, and only when the checks gave no note.
  if (variant.insideMarking) variant.insideMarking(hull, dmax);
  float plotScale = 0;
  if (!AskPlotScale(io, plotScale)) return CalculationEnd::Finished;
  DrawPolyhedron(io, centre, table, context, hull, plotScale);
  return CalculationEnd::Finished;
}

}  // namespace

template <typename Real>
float InternalPuckeringLimit(const PuckeringLimit& puckering, const PolyhedronContext& context) {
  // Divided in Real and then narrowed: PUCKLIM 0.2 with abcmax 10 gives 0.02 in the internal unit.
  return static_cast<float>(static_cast<Real>(puckering.PUCKLIM) /
                            static_cast<Real>(context.abcmax));
}

template <typename Real>
void CoordPolyhedron(textio::RecordSource& keyboard, textio::RecordSink& screen,
                     textio::RecordSink& listing, platform::Screen& graphics,
                     const PolyhedronCentre<Real>& centre, const PolyhedronTables& tables,
                     const PolyhedronVariant& variant) {
  FaceTable& table = tables.table;
  // The dialogue never reaches beyond the entries the domain filled.
  table.cnf = std::clamp(table.cnf, 0, MAXFACENB);
  table.filled = std::clamp(table.filled, table.cnf, MAXFACENB);
  const Dialogue io{keyboard, screen, listing, graphics};
  // Asked before the loop, so a recalculation never asks the limit again.
  AskPuckeringLimit(io, tables.puckering);
  // The body is empty: RunCalculation does all the work, and its result alone decides whether
  // another round runs.
  while (RunCalculation(io, centre, table, tables.context, tables.puckering, tables.hull,
                        variant) == CalculationEnd::Recalculate) {
  }
}

#define CRYSTAL_COORD_POLYHEDRON_INSTANCES(Real)                                               \
  template float InternalPuckeringLimit<Real>(const PuckeringLimit&, const PolyhedronContext&); \
  template void CoordPolyhedron(textio::RecordSource&, textio::RecordSink&, textio::RecordSink&, \
                                platform::Screen&, const PolyhedronCentre<Real>&,               \
                                const PolyhedronTables&, const PolyhedronVariant&);
// Both precisions are instantiated here because the template bodies exist only in this file.
CRYSTAL_COORD_POLYHEDRON_INSTANCES(double)
CRYSTAL_COORD_POLYHEDRON_INSTANCES(float)
#undef CRYSTAL_COORD_POLYHEDRON_INSTANCES

}  // namespace crystal
