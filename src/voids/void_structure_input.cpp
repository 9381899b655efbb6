/*
 * Reads the structure of one pass of the void program in single precision, each step choosing
 * between the keyboard and the crystal file by io.keyin. The title, space-group and lattice steps
 * return a Flow that tells the caller whether to go on, start a new pass or go to the end section.
 * StartAtomList must run before ReadAtomLines, because it empties unit.nat and cell.ncell, which
 * the atom loop then fills slot by slot. In keyboard mode each answer is copied to the crystal
 * file as soon as it is read. Framework atom lines are stored and expanded into the cell; the
 * other lines go to the void file in keyboard mode and are otherwise skipped.
 */
#include "voids/void_structure_input.hpp"

#include <string_view>

#include "crystal/crystal_file.hpp"
#include "crystal/expansion.hpp"
#include "crystal/settings.hpp"
#include "crystal/space_group.hpp"
#include "crystal/structure_dialogue.hpp"
#include "textio/free_format.hpp"
#include "textio/records.hpp"

namespace voids {
namespace {

using crystal::Flow;
using textio::Handling;
using textio::ReadStatus;

// The void program's single-precision settings: their epsX reduces the atom positions, and they
// are passed on to the space-group, metric and expansion steps.
constexpr const crystal::Settings<float>& kSettings = crystal::kVoidProgram;

// Our credit text after the spaced program name; 30 characters, so that the
// header holds 49 characters after its 10 leading blanks.
constexpr std::string_view kProgramName = "K A V O 9 5";
constexpr std::string_view kCredit = "Coordination of crystal voids.";
// The 49 characters are 11 for the spaced name, 8 between the name and the credit, and 30 for the
// credit; if either text changes length, the build fails here.
static_assert(kProgramName.size() + 8 + kCredit.size() == 49);

// Lets ReadAtomLines treat keyboard lines and file records in one loop.
enum class AtomLineRead {
  Taken,      // a line with all its values
  Dropped,    // a malformed keyboard line: counted, otherwise ignored
  EndOfList,  // end of input at the keyboard, or the END record of the file
};

// End of input closes the list. A malformed line is Dropped, so the loop can count it and read on.
// Any other status is Taken.
AtomLineRead ReadKeyboardAtomLine(textio::RecordSource& keyboard, crystal::AtomLine<float>& line) {
  const ReadStatus status = crystal::ReadTypedAtomLine(keyboard, line);
  if (status == ReadStatus::EndOfInput) return AtomLineRead::EndOfList;
  if (status == ReadStatus::Malformed) return AtomLineRead::Dropped;
  return AtomLineRead::Taken;
}

// In file mode a record that ReadAtomRecord does not deliver closes the list; there is no Dropped
// case in this mode.
AtomLineRead ReadAtomLine(const StructureInputIo& io, crystal::AtomLine<float>& line) {
  if (io.keyin) return ReadKeyboardAtomLine(io.keyboard, line);
  return crystal::ReadAtomRecord(io.crystalFile, line) ? AtomLineRead::Taken
                                                       : AtomLineRead::EndOfList;
}

// Stores a framework atom in the next slot (its radius in Angstrom) and
// expands it into the cell; the slot counts as used only when the number of
// images is right.
AtomInputStop StoreFrameworkAtom(const crystal::AtomLine<float>& line,
                                 const crystal::Fractional<float>& reduced,
                                 const crystal::SymmetryBlock<float>& group,
                                 crystal::AsymmetricUnit<float>& unit,
                                 crystal::CellAtomList<float>& cell) {
  // The slot's fields are written before the expansion, but unit.nat moves past the slot only when
  // the expansion reports no stop, so a stopped atom stays outside the counted range.
  const int slot = unit.nat;
  unit.symb[slot] = line.symbol;
  unit.mult[slot] = line.mult;
  unit.pos[slot] = reduced;
  unit.ra[slot] = line.radius;
  const crystal::ExpansionOutcome outcome =
      crystal::ExpandIntoCell(slot, reduced, line.mult, group, kSettings, cell);
  // On a stop, the number of images made and the multiplicity from the line are handed back as the
  // two counts of the wrong-count message.
  if (outcome.stop != crystal::StopKind::None) return {outcome.stop, outcome.images, line.mult};
  unit.nat = slot + 1;
  return {};
}

}  // namespace

Flow ReadTitle(const StructureInputIo& io, std::string& title) {
  if (io.keyin) {
    io.screen.WriteRecord("");
    io.screen.WriteRecord(" Title row ?");
    if (textio::ReadText(io.keyboard, crystal::kTitleLength, title, Handling::EndOfInput) !=
        ReadStatus::Success) {
      return Flow::EndSection;
    }
    // Written to the crystal file before the listing header, which is the order in which file mode
    // reads the records back.
    crystal::WriteTitleRecord(io.crystalFile, title);
  } else {
    title = crystal::ReadTitleRecord(io.crystalFile);
    textio::WriteFreeFormat(io.screen, {std::string_view(title)});
  }
  crystal::WriteListingHeader(io.listing, kProgramName, kCredit, title);
  return Flow::Next;
}

Flow ReadStructureSpaceGroup(const StructureInputIo& io, crystal::SymmetryBlock<float>& group) {
  // In keyboard mode the name is prompted for and the crystal file receives a copy; in file mode
  // the name comes from a crystal-file record and no copy target is given. The cast gives both
  // branches of the conditional the type RecordSource&.
  const crystal::SpaceGroupIo sg{
      io.keyin ? crystal::GroupNameSource::KeyboardPrompt
               : crystal::GroupNameSource::CrystalFileRecord,
      io.keyin ? static_cast<textio::RecordSource&>(io.keyboard) : io.crystalFile,
      io.screen,
      io.keyin ? &io.crystalFile : nullptr,
      &io.listing,
  };
  // Any result other than Built starts a new pass rather than ending the section.
  return crystal::ReadSpaceGroup(sg, kSettings, group) == crystal::SpaceGroupResult::Built
             ? Flow::Next
             : Flow::NewPass;
}

Flow ReadLatticeConstants(const StructureInputIo& io, crystal::LatticeConstants<float>& lattice,
                          crystal::MetricBlock<float>& metric) {
  if (io.keyin) {
    if (crystal::AskLatticeConstants(io.keyboard, io.screen, lattice) != ReadStatus::Success) {
      return Flow::EndSection;
    }
    crystal::WriteLatticeRecord(io.crystalFile, lattice);
  } else {
    crystal::ReadLatticeRecord(io.crystalFile, lattice);
  }
  crystal::WriteLatticeListing(io.listing, lattice, crystal::kListingIndent);
  crystal::WriteLatticeListing(io.screen, lattice, crystal::kScreenIndent);
  // The metric is set up only after both listings, so a lattice that forms no cell is still shown
  // before the message.
  if (crystal::SetUpMetric(lattice, kSettings, metric) != crystal::LatticeStatus::Cell) {
    crystal::ShowNoCellMessage(io.screen, &io.listing);
    return Flow::EndSection;
  }
  return Flow::Next;
}

void StartAtomList(const StructureInputIo& io, crystal::AsymmetricUnit<float>& unit,
                   crystal::CellAtomList<float>& cell) {
  // Both counts are reset so that no atoms from the previous pass stay counted.
  cell.ncell = 0;
  unit.nat = 0;
  if (io.keyin) crystal::ShowAtomInstructions(io.screen);
  crystal::WriteAtomsHeading(io.listing);
}

AtomInputStop ReadAtomLines(const StructureInputIo& io, const crystal::SymmetryBlock<float>& group,
                            crystal::AsymmetricUnit<float>& unit,
                            crystal::CellAtomList<float>& cell) {
  crystal::AtomLine<float> line;
  int linesTaken = 0;
  for (;;) {
    const AtomLineRead read = ReadAtomLine(io, line);
    if (read == AtomLineRead::EndOfList) break;
    // Malformed lines are counted too. Once MAXASYM lines have been read, any further line, even a
    // bad one, stops the pass; the check comes after the end test, so a list of exactly MAXASYM
    // lines ends normally.
    if (linesTaken == crystal::MAXASYM) return {crystal::StopKind::AsymmetricUnitFull};
    ++linesTaken;
    if (read == AtomLineRead::Dropped) continue;

    if (io.keyin) crystal::WriteAtomRecord(io.crystalFile, line);
    // The listing, the screen, the void file and the cell all receive the reduced position, not
    // the typed one.
    const crystal::Fractional<float> reduced = crystal::Reduce(line.position, kSettings.epsX);
    crystal::WriteAtomListing(io.listing, line, reduced, crystal::kListingIndent);
    crystal::WriteAtomListing(io.screen, line, reduced, crystal::kScreenIndent);
    if (!line.IsFramework()) {
      // The first void written in a pass replaces what the void file held.
      if (io.keyin) crystal::WriteVoidRecord(io.voidFile, line.symbol, reduced);
      continue;
    }
    const AtomInputStop stop = StoreFrameworkAtom(line, reduced, group, unit, cell);
    if (stop.kind != crystal::StopKind::None) return stop;
  }
  // End records are written only at the normal end of the list; every stop returns earlier without
  // them.
  if (io.keyin) crystal::WriteVoidProgramEndRecords(io.crystalFile);
  return {};
}

}  // namespace voids
