#include "atoms/structure_input.hpp"

#include <cstdint>
#include <string_view>

#include "crystal/crystal_file.hpp"
#include "crystal/expansion.hpp"
#include "crystal/settings.hpp"
#include "crystal/space_group.hpp"
#include "crystal/structure_dialogue.hpp"
#include "textio/free_format.hpp"
#include "textio/records.hpp"

namespace atoms {
namespace {

using crystal::Flow;
using textio::Handling;
using textio::ReadStatus;
using textio::Record;

constexpr const crystal::Settings<double>& kSettings = crystal::kAtomProgram;

// Our credit text after the spaced program name; 30 characters, so that the
// header holds 49 characters after its 10 leading blanks.
constexpr std::string_view kProgramName = "Z E T O 9 5";
constexpr std::string_view kCredit = "Dirichlet domains of crystals.";
static_assert(kProgramName.size() + 8 + kCredit.size() == 49);

enum class AtomLineRead {
  Taken,      // a line with all its values
  Dropped,    // a malformed keyboard line: counted, otherwise ignored
  EndOfList,  // end of input at the keyboard, or the END record of the file
};

AtomLineRead ReadKeyboardAtomLine(textio::RecordSource& keyboard, crystal::AtomLine<double>& line) {
  const ReadStatus status = crystal::ReadTypedAtomLine(keyboard, line);
  if (status == ReadStatus::EndOfInput) return AtomLineRead::EndOfList;
  if (status == ReadStatus::Malformed) return AtomLineRead::Dropped;
  return AtomLineRead::Taken;
}

AtomLineRead ReadAtomLine(const StructureInputIo& io, crystal::AtomLine<double>& line) {
  if (io.keyin) return ReadKeyboardAtomLine(io.keyboard, line);
  return crystal::ReadAtomRecord(io.crystalFile, line) ? AtomLineRead::Taken
                                                       : AtomLineRead::EndOfList;
}

// Stores a framework atom in the next slot and expands it into the cell; the
// slot counts as used only when the number of images is right.
AtomInputStop StoreFrameworkAtom(const crystal::AtomLine<double>& line,
                                 const crystal::Fractional<double>& reduced, double radius,
                                 const crystal::SymmetryBlock<double>& group,
                                 crystal::AsymmetricUnit<double>& unit,
                                 crystal::CellAtomList<double>& cell) {
  const int slot = unit.nat;
  unit.symb[slot] = line.symbol;
  unit.mult[slot] = line.mult;
  unit.pos[slot] = reduced;
  unit.ra[slot] = radius;
  const crystal::ExpansionOutcome outcome =
      crystal::ExpandIntoCell(slot, reduced, line.mult, group, kSettings, cell);
  if (outcome.stop != crystal::StopKind::None) return {outcome.stop, outcome.images, line.mult};
  unit.nat = slot + 1;
  return {};
}

void ShowPlaneTypeQuestion(textio::RecordSink& screen) {
  screen.WriteRecord("");
  screen.WriteRecord(" Specify which type of planes shall be used ");
  screen.WriteRecord(" for the construction of Dirichlet domains :");
  screen.WriteRecord("     0 = bisecting planes");
  screen.WriteRecord("     1 = radical planes");
  screen.WriteRecord("     2 = Carter's planes");
  screen.WriteRecord("     3 = Hoppe's planes");
}

bool IsPlaneType(std::int32_t answer) { return answer >= 0 && answer <= 3; }

}  // namespace

Flow ReadTitle(const StructureInputIo& io, std::string& title) {
  if (io.keyin) {
    io.screen.WriteRecord("");
    io.screen.WriteRecord(" Title row ?");
    if (textio::ReadText(io.keyboard, crystal::kTitleLength, title, Handling::EndOfInput) !=
        ReadStatus::Success) {
      return Flow::EndSection;
    }
    crystal::WriteTitleRecord(io.crystalFile, title);
  } else {
    title = crystal::ReadTitleRecord(io.crystalFile);
    textio::WriteFreeFormat(io.screen, {std::string_view(title)});
  }
  crystal::WriteListingHeader(io.listing, kProgramName, kCredit, title);
  return Flow::Next;
}

Flow ReadStructureSpaceGroup(const StructureInputIo& io, crystal::SymmetryBlock<double>& group) {
  const crystal::SpaceGroupIo sg{
      io.keyin ? crystal::GroupNameSource::KeyboardPrompt
               : crystal::GroupNameSource::CrystalFileRecord,
      io.keyin ? static_cast<textio::RecordSource&>(io.keyboard) : io.crystalFile,
      io.screen,
      io.keyin ? &io.crystalFile : nullptr,
      &io.listing,
  };
  return crystal::ReadSpaceGroup(sg, kSettings, group) == crystal::SpaceGroupResult::Built
             ? Flow::Next
             : Flow::NewPass;
}

Flow ReadLatticeConstants(const StructureInputIo& io, crystal::LatticeConstants<double>& lattice,
                          crystal::MetricBlock<double>& metric) {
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
  if (crystal::SetUpMetric(lattice, kSettings, metric) != crystal::LatticeStatus::Cell) {
    crystal::ShowNoCellMessage(io.screen, &io.listing);
    return Flow::EndSection;
  }
  return Flow::Next;
}

AtomInputStop ReadAtomRecords(const StructureInputIo& io,
                              const crystal::SymmetryBlock<double>& group,
                              const crystal::MetricBlock<double>& metric,
                              crystal::AsymmetricUnit<double>& unit,
                              crystal::CellAtomList<double>& cell) {
  cell.ncell = 0;
  unit.nat = 0;
  if (io.keyin) crystal::ShowAtomInstructions(io.screen);
  crystal::WriteAtomsHeading(io.listing);

  crystal::AtomLine<double> line;
  int linesTaken = 0;
  for (;;) {
    const AtomLineRead read = ReadAtomLine(io, line);
    if (read == AtomLineRead::EndOfList) break;
    if (linesTaken == crystal::MAXASYM) return {crystal::StopKind::AsymmetricUnitFull};
    ++linesTaken;
    if (read == AtomLineRead::Dropped) continue;

    if (io.keyin) crystal::WriteAtomRecord(io.crystalFile, line);
    const crystal::Fractional<double> reduced = crystal::Reduce(line.position, kSettings.epsX);
    crystal::WriteAtomListing(io.listing, line, reduced, crystal::kListingIndent);
    crystal::WriteAtomListing(io.screen, line, reduced, crystal::kScreenIndent);
    const double radius = line.radius / metric.abcmax;
    if (!line.IsFramework()) {
      crystal::WriteVoidRecord(io.voidFile, line.symbol, reduced);
      continue;
    }
    const AtomInputStop stop = StoreFrameworkAtom(line, reduced, radius, group, unit, cell);
    if (stop.kind != crystal::StopKind::None) return stop;
  }
  if (io.keyin) crystal::WriteEndRecord(io.crystalFile);
  return {};
}

Flow ReadPlaneType(const StructureInputIo& io, int& planeType) {
  std::int32_t answer = 0;
  do {
    if (io.keyin) {
      ShowPlaneTypeQuestion(io.screen);
      if (textio::ReadFreeFormat(io.keyboard, {&answer}, Handling::EndOfInput) !=
          ReadStatus::Success) {
        return Flow::EndSection;
      }
      crystal::WritePlaneTypeRecord(io.crystalFile, answer);
    } else {
      answer = crystal::ReadPlaneTypeRecord(io.crystalFile);
    }
  } while (!IsPlaneType(answer));
  planeType = answer;
  io.listing.WriteRecord("");
  Record()
      .Blanks(10)
      .Text("Dirichlet domains constructed with")
      .Text(PlaneTypeName(planeType))
      .WriteTo(io.listing);
  return Flow::Next;
}

const char* PlaneTypeName(int planeType) {
  switch (planeType) {
    case 0:
      return " bisecting planes ";
    case 1:
      return " radical planes   ";
    case 2:
      return " Carter's planes  ";
    case 3:
      return " Hoppe's planes   ";
    default:
      return "                  ";
  }
}

}  // namespace atoms
