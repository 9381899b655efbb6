/*
 * Produces the screen and listing side of a coordination polyhedron: its headings, the neighbour
 * rows, and the dialogue that decides how many FaceTable entries count as neighbours. Lengths,
 * areas and solid angles stay in internal units and are converted by AngstromScale only when
 * shown. The dialogue works on table.cnf (entries included) and table.filled (entries held).
 * ProposeDefaultCoordination cuts cnf by solid angle, AskLastNeighbour lets the user set it, and
 * AskOmissions removes single entries, showing the table again after each removal.
 */
#include "dialogue/coord_dialogue.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "dialogue/questions.hpp"
#include "geometry/constants.hpp"
#include "textio/free_format.hpp"
#include "textio/records.hpp"

namespace crystal {

namespace {

template <typename Real>
void WriteHeadingLine(textio::Record& record, const PolyhedronCentre<Real>& centre) {
  // The name is padded to 8 characters, and the centre coordinates follow in width-8 fields with 5
  // decimals.
  record.Text("Coordination polyhedron of atom ")
      .Text(NameField(centre.name))
      .Text(" at")
      .Fixed(centre.x, 8, 5)
      .Fixed(centre.y, 8, 5)
      .Fixed(centre.z, 8, 5);
}

}  // namespace

void WriteNeighbourTableHeading(textio::RecordSink& sink, int shift) {
  textio::WriteEmptyRecords(sink, 1);
  // shift moves both heading records right by the same amount; the screen form passes 0.
  textio::Record().Blanks(41 + shift).Text(" central  Dirichlet domain").WriteTo(sink);
  textio::Record()
      .Blanks(22 + shift)
      .Text("neighbour          distance  area  solid angle")
      .WriteTo(sink);
}

template <typename Real>
AngstromScale<Real>::AngstromScale(const PolyhedronContext& context)
    : abcmax(static_cast<Real>(context.abcmax)), abcmax2(static_cast<Real>(context.abcmax2)) {}

template <typename Real>
Real AngstromScale<Real>::Length(float internal) const {
  // An internal length times abcmax gives Angstrom.
  return static_cast<Real>(internal) * abcmax;
}

template <typename Real>
Real AngstromScale<Real>::ShownArea(float internal) const {
  // Screen areas multiply by abcmax twice in either precision.
  return static_cast<Real>(internal) * abcmax * abcmax;
}

template <typename Real>
Real AngstromScale<Real>::ListedArea(float internal) const {
  // In double the context's abcmax2 takes the place of abcmax * abcmax; in float the product is
  // formed here.
  if constexpr (std::is_same_v<Real, double>) {
    return static_cast<Real>(internal) * abcmax2;
  } else {
    return static_cast<Real>(internal) * abcmax * abcmax;
  }
}

template <typename Real>
Real AngstromScale<Real>::Volume(float internal) const {
  // Same choice as ListedArea: abcmax times abcmax2 in double, abcmax three times in float.
  if constexpr (std::is_same_v<Real, double>) {
    return static_cast<Real>(internal) * abcmax * abcmax2;
  } else {
    return static_cast<Real>(internal) * abcmax * abcmax * abcmax;
  }
}

int SolidAnglePercent(float comeg) {
  // Share of kFullSphere in percent, rounded half away from zero by lround: one eighth of the
  // sphere gives 12.5, shown as 13.
  const float percent = comeg * 100.0f / kFullSphere;
  return static_cast<int>(std::lround(percent));
}

std::string NameField(const std::string& name) { return textio::LeftField(name, 8); }

template <typename Real>
void ShowPolyhedronHeading(textio::RecordSink& screen, const PolyhedronCentre<Real>& centre) {
  textio::WriteEmptyRecords(screen, 2);
  textio::Record heading;
  heading.Blanks(1);
  WriteHeadingLine(heading, centre);
  heading.WriteTo(screen);
  WriteNeighbourTableHeading(screen, 0);
}

template <typename Real>
void ListPolyhedronHeadingLine(textio::RecordSink& listing, const PolyhedronCentre<Real>& centre) {
  textio::Record heading;
  heading.Blanks(10);
  WriteHeadingLine(heading, centre);
  heading.WriteTo(listing);
}

template <typename Real>
void AppendNeighbourFields(textio::Record& record, const FaceTable& table, int e, Real length,
                           Real area) {
  // The number shown is e + 1, the number AskOmissions expects. The row then holds the name, the
  // fractional position (9.5), the distance (9.3), the area (8.3), the solid angle (8.3) and its
  // percent (4), and " *" for starred entries.
  record.Integer(e + 1, 2)
      .Blanks(1)
      .Text(NameField(table.entry[e].cname))
      .Fixed(table.entry[e].cfx, 9, 5)
      .Fixed(table.entry[e].cfy, 9, 5)
      .Fixed(table.entry[e].cfz, 9, 5)
      .Fixed(length, 9, 3)
      .Fixed(area, 8, 3)
      .Fixed(table.entry[e].comeg, 8, 3)
      .Integer(SolidAnglePercent(table.entry[e].comeg), 4);
  if (table.entry[e].cstar) record.Text(" *");
}

void ProposeDefaultCoordination(FaceTable& table, float omlim) {
  // Cuts cnf at the first entry whose solid angle is below omlim and keeps all entries before it:
  // angles 2.0, 1.4, 0.3, 0.9 with omlim 0.5 give cnf 2. If no entry is below the limit, cnf is
  // left as it was.
  for (int e = 0; e < table.cnf; ++e) {
    if (table.entry[e].comeg < omlim) {
      table.cnf = e;
      return;
    }
  }
}

template <typename Real>
void ShowNeighbourTable(textio::RecordSink& screen, const FaceTable& table,
                        const AngstromScale<Real>& scale) {
  for (int e = 0; e < table.cnf; ++e) {
    textio::Record row;
    row.Blanks(1);
    AppendNeighbourFields(row, table, e, scale.Length(table.entry[e].cdist),
                          scale.ShownArea(table.entry[e].carea));
    row.WriteTo(screen);
  }
}

void AskLastNeighbour(textio::RecordSource& keyboard, textio::RecordSink& screen,
                      FaceTable& table) {
  screen.WriteRecord(" Number of the last neighbour to be included ?");
  // Any answer is clamped to 0..filled: 99 with 14 entries held gives 14, and -3 gives 0.
  table.cnf = std::clamp(ReadIntegerAnswer(keyboard), 0, table.filled);
}

void OmitEntry(FaceTable& table, int e) {
  // Entries from e + 1 to filled are shifted by -1, and both counts then drop by one; AskOmissions
  // passes only e below cnf.
  ShiftEntries(table, e + 1, table.filled, -1);
  --table.cnf;
  --table.filled;
}

template <typename Real>
void AskOmissions(textio::RecordSource& keyboard, textio::RecordSink& screen, FaceTable& table,
                  const AngstromScale<Real>& scale) {
  for (;;) {
    screen.WriteRecord(" Further neighbour to be omitted ?");
    screen.WriteRecord(" Give number of that neighbour, otherwise give 0.");
    const std::int32_t k = ReadIntegerAnswer(keyboard);
    if (k == 0) return;
    // 0 ends the loop, and numbers outside 1..cnf are ignored, the question being asked again
    // without any message.
    if (k < 1 || k > table.cnf) continue;
    OmitEntry(table, k - 1);
    // The table is shown again after each omission so that the next answer can use the current
    // numbering.
    ShowNeighbourTable(screen, table, scale);
  }
}

// Instantiations for double and float of the scale and of the templated functions of this file.
template struct AngstromScale<double>;
template struct AngstromScale<float>;
template void ShowPolyhedronHeading(textio::RecordSink&, const PolyhedronCentre<double>&);
template void ShowPolyhedronHeading(textio::RecordSink&, const PolyhedronCentre<float>&);
template void ListPolyhedronHeadingLine(textio::RecordSink&, const PolyhedronCentre<double>&);
template void ListPolyhedronHeadingLine(textio::RecordSink&, const PolyhedronCentre<float>&);
template void AppendNeighbourFields(textio::Record&, const FaceTable&, int, double, double);
template void AppendNeighbourFields(textio::Record&, const FaceTable&, int, float, float);
template void ShowNeighbourTable(textio::RecordSink&, const FaceTable&,
                                 const AngstromScale<double>&);
template void ShowNeighbourTable(textio::RecordSink&, const FaceTable&,
                                 const AngstromScale<float>&);
template void AskOmissions(textio::RecordSource&, textio::RecordSink&, FaceTable&,
                           const AngstromScale<double>&);
template void AskOmissions(textio::RecordSource&, textio::RecordSink&, FaceTable&,
                           const AngstromScale<float>&);

}  // namespace crystal
