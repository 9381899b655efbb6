/*
 * Binds the shared structure dialogue to the atom program. A constant variant holding the
 * program's settings, spaced name, credit, radii unit and end-record writer goes to each shared
 * read step. Only the plane type is read here: it loops until a number names a plane type, then
 * lists it.
 */
#include "atoms/structure_input.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

#include "dialogue/structure_dialogue.hpp"
#include "geometry/plane_type.hpp"
#include "geometry/settings.hpp"
#include "records/crystal_file.hpp"
#include "textio/free_format.hpp"
#include "textio/records.hpp"

namespace atoms {
namespace {

using crystal::Flow;
using textio::Handling;
using textio::ReadStatus;
using textio::Record;

// Our credit text after the spaced program name; 30 characters, so that they
// fill the listing header.
constexpr std::string_view kProgramName = "Z E T O 9 5";
// Changing either text must keep the compile-time check below true, or the build fails.
constexpr std::string_view kCredit = "Dirichlet domains of crystals.";
static_assert(crystal::FillsListingHeader(kProgramName, kCredit));

// The end of the atom list is written with crystal::WriteEndRecord.
constexpr crystal::StructureInputVariant<double> kStructureInput{
    .settings = crystal::kAtomProgram,
    .spacedName = kProgramName,
    .credit = kCredit,
    .radiiInLengthUnit = true,
    .voidsOfFileInputWritten = true,  // the cations of a crystal file too
    .writeEndOfAtomList = &crystal::WriteEndRecord,
};

void ShowPlaneTypeQuestion(textio::RecordSink& screen) {
  screen.WriteRecord("");
  screen.WriteRecord(" Specify which type of planes shall be used ");
  screen.WriteRecord(" for the construction of Dirichlet domains :");
  // One menu line per row of kPlaneTypes, so a new row appears in the question without other
  // changes here.
  for (const crystal::PlaneTypeEntry& row : crystal::kPlaneTypes) screen.WriteRecord(row.menuLine);
}

}  // namespace

Flow ReadTitle(const StructureInputIo& io, std::string& title) {
  return crystal::ReadTitle(io, kStructureInput, title);
}

Flow ReadStructureSpaceGroup(const StructureInputIo& io, crystal::SymmetryBlock<double>& group) {
  return crystal::ReadStructureSpaceGroup(io, kStructureInput, group);
}

Flow ReadLatticeConstants(const StructureInputIo& io, crystal::LatticeConstants<double>& lattice,
                          crystal::MetricBlock<double>& metric) {
  return crystal::ReadLatticeConstants(io, kStructureInput, lattice, metric);
}

AtomInputStop ReadAtomRecords(const StructureInputIo& io,
                              const crystal::SymmetryBlock<double>& group,
                              const crystal::MetricBlock<double>& metric,
                              crystal::AsymmetricUnit<double>& unit,
                              crystal::CellAtomList<double>& cell) {
  // The atom lists are started before the lines are read, so nothing from an earlier pass remains
  // in unit or cell.
  crystal::StartAtomList(io, unit, cell);
  return crystal::ReadAtomLines(io, kStructureInput, group, metric, unit, cell);
}

Flow ReadPlaneType(const StructureInputIo& io, crystal::PlaneType& planeType) {
  std::optional<crystal::PlaneType> kind;
  do {
    std::int32_t answer = 0;
    // keyin selects keyboard mode; otherwise the number comes from the crystal file without a
    // question.
    if (io.keyin) {
      ShowPlaneTypeQuestion(io.screen);
      // Any status other than Success, not only end of input, ends the section.
      if (textio::ReadFreeFormat(io.keyboard, {&answer}, Handling::EndOfInput) !=
          ReadStatus::Success) {
        return Flow::EndSection;
      }
      // The answer is written before it is checked, so an unusable number is kept in the crystal
      // file too, and file mode later passes over it the same way.
      crystal::WritePlaneTypeRecord(io.crystalFile, answer);
    } else {
      answer = crystal::ReadPlaneTypeRecord(io.crystalFile);
    }
    // A number naming no plane type yields no value and repeats the loop.
    kind = crystal::PlaneTypeOfNumber(answer);
  } while (!kind);
  planeType = *kind;
  io.listing.WriteRecord("");
  // The listing line starts after 10 blanks, followed by the plane type's listing name.
  Record()
      .Blanks(10)
      .Text("Dirichlet domains constructed with")
      .Text(crystal::PlaneTypeRow(planeType).listingName)
      .WriteTo(io.listing);
  return Flow::Next;
}

}  // namespace atoms
