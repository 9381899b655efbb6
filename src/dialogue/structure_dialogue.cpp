/*
 * Carries out the structure input of one pass for the atom and the void program: title, space
 * group, lattice constants, then the atom list. In keyboard mode each answer goes to the crystal
 * file right after it is read, in the order file mode reads the records back, so a typed structure
 * can be run again from the file. Each step returns a Flow: Next goes on, EndSection sends the
 * pass to its end section, and NewPass starts the next pass without it. The atom list returns an
 * AtomInputStop instead. Every step lists its values, in the listing after 10 blanks and on the
 * screen after one.
 */
#include "dialogue/structure_dialogue.hpp"

#include "dialogue/space_group_dialogue.hpp"
#include "geometry/expansion.hpp"
#include "records/crystal_file.hpp"
#include "textio/records.hpp"

namespace crystal {

using textio::Handling;
using textio::ReadStatus;
using textio::Record;

namespace {

enum class AtomLineRead {
  Taken,      // a line with all its values
  Dropped,    // a malformed keyboard line: counted, otherwise ignored
  EndOfList,  // end of input at the keyboard, or the END record of the file
};

template <typename Real>
AtomLineRead ReadKeyboardAtomLine(textio::RecordSource& keyboard, AtomLine<Real>& line) {
  const ReadStatus status = ReadTypedAtomLine(keyboard, line);
  if (status == ReadStatus::EndOfInput) return AtomLineRead::EndOfList;
  // A malformed line is still counted by ReadAtomLines against MAXASYM.
  if (status == ReadStatus::Malformed) return AtomLineRead::Dropped;
  return AtomLineRead::Taken;
}

template <typename Real>
AtomLineRead ReadAtomLine(const StructureInputIo& io, AtomLine<Real>& line) {
  // File mode reads one record per call, and false at the END record ends the list, so file lines
  // are never Dropped.
  if (io.keyin) return ReadKeyboardAtomLine(io.keyboard, line);
  return ReadAtomRecord(io.crystalFile, line) ? AtomLineRead::Taken : AtomLineRead::EndOfList;
}

// Stores a framework atom in the next slot and expands it into the cell; the
// slot counts as used only when the number of images is right.
template <typename Real>
AtomInputStop StoreFrameworkAtom(const AtomLine<Real>& line, const Fractional<Real>& reduced,
                                 Real radius, const SymmetryBlock<Real>& group,
                                 const Settings<Real>& settings, AsymmetricUnit<Real>& unit,
                                 CellAtomList<Real>& cell) {
  // The slot is filled before the expansion, and unit.nat moves past it only on success, so a
  // failed atom stays outside the counted unit. ReadAtomLines advances nat at most once per taken
  // line and stops before line MAXASYM+1 is counted, so slot stays below MAXASYM.
  const int slot = unit.nat;
  unit.symb[slot] = line.symbol;
  unit.mult[slot] = line.mult;
  unit.pos[slot] = reduced;
  unit.ra[slot] = radius;
  const ExpansionOutcome outcome = ExpandIntoCell(slot, reduced, line.mult, group, settings, cell);
  // The stop carries the number of images and the stated multiplicity. For example, 8 images for
  // multiplicity 4 give generated 8 and expected 4.
  if (outcome.stop != StopKind::None) return {outcome.stop, outcome.images, line.mult};
  unit.nat = slot + 1;
  return {};
}

}  // namespace

template <typename Real>
Flow ReadTitle(const StructureInputIo& io, const StructureInputVariant<Real>& variant,
               std::string& title) {
  if (io.keyin) {
    io.screen.WriteRecord("");
    io.screen.WriteRecord(" Title row ?");
    // End of input at the title returns before anything reaches the crystal file or the listing.
    if (textio::ReadText(io.keyboard, kTitleLength, title, Handling::EndOfInput) !=
        ReadStatus::Success) {
      return Flow::EndSection;
    }
    // The title is the first crystal-file record, which ReadTitleRecord reads back first in file
    // mode.
    WriteTitleRecord(io.crystalFile, title);
  } else {
    title = ReadTitleRecord(io.crystalFile);
    // File mode echoes the title it read to the screen.
    textio::WriteFreeFormat(io.screen, {std::string_view(title)});
  }
  WriteListingHeader(io.listing, variant.spacedName, variant.credit, title);
  return Flow::Next;
}

template <typename Real>
Flow ReadStructureSpaceGroup(const StructureInputIo& io, const StructureInputVariant<Real>& variant,
                             SymmetryBlock<Real>& group) {
  // Keyboard mode prompts for the name and echoes it into the crystal file. File mode reads the
  // name from the crystal file with no echo. Both modes list the group.
  const SpaceGroupIo sg{
      io.keyin ? GroupNameSource::KeyboardPrompt : GroupNameSource::CrystalFileRecord,
      io.keyin ? static_cast<textio::RecordSource&>(io.keyboard) : io.crystalFile,
      io.screen,
      io.files,
      io.keyin ? &io.crystalFile : nullptr,
      &io.listing,
  };
  // Only end of input at the keyboard name makes ReadSpaceGroup return without a group, and that
  // starts a new pass rather than the end section.
  return ReadSpaceGroup(sg, variant.settings, group) == SpaceGroupResult::Built ? Flow::Next
                                                                                : Flow::NewPass;
}

template <typename Real>
Flow ReadLatticeConstants(const StructureInputIo& io, const StructureInputVariant<Real>& variant,
                          LatticeConstants<Real>& lattice, MetricBlock<Real>& metric) {
  if (io.keyin) {
    // Any status but Success, whether end of input or a malformed number, ends the pass with
    // nothing written to the crystal file.
    if (AskLatticeConstants(io.keyboard, io.screen, lattice) != ReadStatus::Success) {
      return Flow::EndSection;
    }
    WriteLatticeRecord(io.crystalFile, lattice);
  } else {
    ReadLatticeRecord(io.crystalFile, lattice);
  }
  // The values are listed in both places before the metric check, so a no-cell message follows the
  // values that caused it.
  WriteLatticeListing(io.listing, lattice, kListingIndent);
  WriteLatticeListing(io.screen, lattice, kScreenIndent);
  if (SetUpMetric(lattice, variant.settings, metric) != LatticeStatus::Cell) {
    ShowNoCellMessage(io.screen, &io.listing);
    return Flow::EndSection;
  }
  return Flow::Next;
}

template <typename Real>
void StartAtomList(const StructureInputIo& io, AsymmetricUnit<Real>& unit,
                   CellAtomList<Real>& cell) {
  // Both counts are reset for each pass, so a restarted pass keeps no atoms of the previous one.
  cell.ncell = 0;
  unit.nat = 0;
  if (io.keyin) ShowAtomInstructions(io.screen);
  WriteAtomsHeading(io.listing);
}

template <typename Real>
AtomInputStop ReadAtomLines(const StructureInputIo& io, const StructureInputVariant<Real>& variant,
                            const SymmetryBlock<Real>& group, const MetricBlock<Real>& metric,
                            AsymmetricUnit<Real>& unit, CellAtomList<Real>& cell) {
  AtomLine<Real> line;
  int linesTaken = 0;
  for (;;) {
    const AtomLineRead read = ReadAtomLine(io, line);
    if (read == AtomLineRead::EndOfList) break;
    // This is checked after a line is read and before it is counted. A list of exactly MAXASYM
    // lines therefore ends normally, and only a further line, even a malformed one, stops the
    // pass.
    if (linesTaken == MAXASYM) return {StopKind::AsymmetricUnitFull};
    ++linesTaken;
    // A dropped line takes a count and nothing else: no crystal-file record and no listing.
    if (read == AtomLineRead::Dropped) continue;

    // The crystal file gets the typed position, not the reduced one.
    if (io.keyin) WriteAtomRecord(io.crystalFile, line);
    // Positions are reduced with epsX before they are listed and stored, so the listing and the
    // screen show the reduced values.
    const Fractional<Real> reduced = Reduce(line.position, variant.settings.epsX);
    WriteAtomListing(io.listing, line, reduced, kListingIndent);
    WriteAtomListing(io.screen, line, reduced, kScreenIndent);
    if (!line.IsFramework()) {
      // The first void written in a pass replaces what the void file held.
      if (io.keyin || variant.voidsOfFileInputWritten) {
        WriteVoidRecord(io.voidFile, line.symbol, reduced);
      }
      continue;
    }
    // In length units the radius is divided by the largest lattice constant. For example, 1.4 with
    // abcmax 7.0 is stored as 0.2, while the listing above shows 1.4.
    const Real radius = variant.radiiInLengthUnit ? line.radius / metric.abcmax : line.radius;
    const AtomInputStop stop =
        StoreFrameworkAtom(line, reduced, radius, group, variant.settings, unit, cell);
    // The first failing atom ends the list, and the end-of-list record is then not written to the
    // crystal file.
    if (stop.kind != StopKind::None) return stop;
  }
  // Written only at a normal end, so a typed list is closed off in the crystal file only when the
  // pass read all of it.
  if (io.keyin) variant.writeEndOfAtomList(io.crystalFile);
  return {};
}

void WriteListingHeader(textio::RecordSink& listing, std::string_view spacedName,
                        std::string_view credit, std::string_view title) {
  // FillsListingHeader checks that the text of this record after its 10 blanks comes to 49
  // characters.
  Record().Blanks(10).Text(spacedName).Blanks(8).Text(credit).WriteTo(listing);
  listing.WriteRecord("");
  Record().Blanks(10).Text(title).WriteTo(listing);
}

template <typename Real>
textio::ReadStatus AskLatticeConstants(textio::RecordSource& keyboard, textio::RecordSink& screen,
                                       LatticeConstants<Real>& lattice) {
  screen.WriteRecord("");
  screen.WriteRecord(" Lattice constants (in Angstrom) and angles?");
  return textio::ReadFreeFormat(
      keyboard, {&lattice.a, &lattice.b, &lattice.c, &lattice.alpha, &lattice.beta, &lattice.gamma},
      Handling::Both);
}

template <typename Real>
void WriteLatticeListing(textio::RecordSink& sink, const LatticeConstants<Real>& l, int indent) {
  struct Row {
    const char* length;
    Real lengthValue;
    const char* angle;
    Real angleValue;
  };
  // Each row pairs a length with its angle. The length takes width 9 with 5 decimals and the angle
  // width 7 with 3, so a = 5.43 prints as "  5.43000".
  const Row rows[] = {{"a = ", l.a, "        alpha = ", l.alpha},
                      {"b = ", l.b, "        beta  = ", l.beta},
                      {"c = ", l.c, "        gamma = ", l.gamma}};
  sink.WriteRecord("");
  for (const Row& row : rows) {
    Record()
        .Blanks(indent)
        .Text(row.length)
        .Fixed(row.lengthValue, 9, 5)
        .Text(row.angle)
        .Fixed(row.angleValue, 7, 3)
        .WriteTo(sink);
  }
  sink.WriteRecord("");
}

void ShowNoCellMessage(textio::RecordSink& screen, textio::RecordSink* listing) {
  constexpr std::string_view text = "The lattice constants and angles do not form a cell";
  // The listing form comes first, indented by 10, then the screen form with one blank.
  if (listing != nullptr) {
    textio::WriteEmptyRecords(*listing, 2);
    Record().Blanks(10).Text(text).WriteTo(*listing);
  }
  textio::WriteEmptyRecords(screen, 2);
  Record().Blanks(1).Text(text).WriteTo(screen);
}

void ShowAtomInstructions(textio::RecordSink& screen) {
  screen.WriteRecord(" Give for each symmetrically independent atom :");
  screen.WriteRecord("     atomic symbol (up to 8 characters between quotation marks)");
  screen.WriteRecord("     atomic label");
  screen.WriteRecord("             1  for an anion (framework atom)");
  screen.WriteRecord("             0  for a cation (void)");
  screen.WriteRecord("     multiplicity of Wyckoff position");
  screen.WriteRecord("     coordinates x, y, z");
  screen.WriteRecord("     atomic radius");
  screen.WriteRecord("     Give  strg+z  for termination");
  screen.WriteRecord("");
}

void WriteAtomsHeading(textio::RecordSink& listing) {
  Record().Blanks(10).Text("Atoms :").WriteTo(listing);
}

template <typename Real>
textio::ReadStatus ReadTypedAtomLine(textio::RecordSource& keyboard, AtomLine<Real>& line) {
  // The targets follow the order given in ShowAtomInstructions; the symbol is read as a text of
  // kNameLength.
  return textio::ReadFreeFormat(
      keyboard,
      {textio::TextTarget{&line.symbol, kNameLength}, &line.label, &line.mult, &line.position.x,
       &line.position.y, &line.position.z, &line.radius},
      Handling::Both);
}

template <typename Real>
void WriteAtomListing(textio::RecordSink& sink, const AtomLine<Real>& line,
                      const Fractional<Real>& reduced, int indent) {
  // The position shown is the reduced one and the radius the typed one, whatever radiiInLengthUnit
  // says.
  Record()
      .Blanks(indent)
      .LeftJustifiedText(line.symbol, 8)
      .Integer(line.label, 4)
      .Integer(line.mult, 4)
      .Blanks(2)
      .Fixed(reduced.x, 9, 5)
      .Fixed(reduced.y, 9, 5)
      .Fixed(reduced.z, 9, 5)
      .Fixed(line.radius, 9, 3)
      .WriteTo(sink);
}

// These are explicit instantiations for float and double of every template defined only in this
// file.
#define CRYSTAL_STRUCTURE_DIALOGUE_INSTANCES(Real)                                             \
  template textio::ReadStatus AskLatticeConstants<Real>(                                       \
      textio::RecordSource&, textio::RecordSink&, LatticeConstants<Real>&);                    \
  template void WriteLatticeListing<Real>(textio::RecordSink&, const LatticeConstants<Real>&,  \
                                          int);                                                \
  template textio::ReadStatus ReadTypedAtomLine<Real>(textio::RecordSource&, AtomLine<Real>&); \
  template void WriteAtomListing<Real>(textio::RecordSink&, const AtomLine<Real>&,             \
                                       const Fractional<Real>&, int);                          \
  template Flow ReadTitle<Real>(const StructureInputIo&, const StructureInputVariant<Real>&,   \
                                std::string&);                                                 \
  template Flow ReadStructureSpaceGroup<Real>(                                                 \
      const StructureInputIo&, const StructureInputVariant<Real>&, SymmetryBlock<Real>&);      \
  template Flow ReadLatticeConstants<Real>(const StructureInputIo&,                            \
                                           const StructureInputVariant<Real>&,                 \
                                           LatticeConstants<Real>&, MetricBlock<Real>&);       \
  template void StartAtomList<Real>(const StructureInputIo&, AsymmetricUnit<Real>&,            \
                                    CellAtomList<Real>&);                                      \
  template AtomInputStop ReadAtomLines<Real>(                                                  \
      const StructureInputIo&, const StructureInputVariant<Real>&, const SymmetryBlock<Real>&, \
      const MetricBlock<Real>&, AsymmetricUnit<Real>&, CellAtomList<Real>&);
CRYSTAL_STRUCTURE_DIALOGUE_INSTANCES(float)
CRYSTAL_STRUCTURE_DIALOGUE_INSTANCES(double)
#undef CRYSTAL_STRUCTURE_DIALOGUE_INSTANCES

}  // namespace crystal
