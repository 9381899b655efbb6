/*
 * Writes the structure-input questions and the listing sections shared by the atom and void
 * programs, each function producing a fixed record layout on the sink it is given. The reading
 * functions return the free-format status and leave to the caller what an end of input or a
 * malformed value means. The writing functions that take an indent serve both the listing (10) and
 * the screen (1) with one layout.
 */
#include "crystal/structure_dialogue.hpp"

#include "crystal/crystal_file.hpp"
#include "textio/records.hpp"

namespace crystal {

using textio::Handling;
using textio::Record;

void WriteListingHeader(textio::RecordSink& listing, std::string_view spacedName,
                        std::string_view credit, std::string_view title) {
  // Fields are joined with no padding beyond the blanks given, so the column where the credit
  // starts depends on the length of spacedName.
  Record().Blanks(10).Text(spacedName).Blanks(8).Text(credit).WriteTo(listing);
  listing.WriteRecord("");
  Record().Blanks(10).Text(title).WriteTo(listing);
}

template <typename Real>
textio::ReadStatus AskLatticeConstants(textio::RecordSource& keyboard, textio::RecordSink& screen,
                                       LatticeConstants<Real>& lattice) {
  screen.WriteRecord("");
  screen.WriteRecord(" Lattice constants (in Angstrom) and angles?");
  // The targets follow the order the user types: a, b, c, alpha, beta, gamma.
  return textio::ReadFreeFormat(
      keyboard, {&lattice.a, &lattice.b, &lattice.c, &lattice.alpha, &lattice.beta, &lattice.gamma},
      Handling::Both);
}

template <typename Real>
void WriteLatticeListing(textio::RecordSink& sink, const LatticeConstants<Real>& l, int indent) {
  sink.WriteRecord("");
  // Three records pair each length (width 9, 5 decimals) with its angle (width 7, 3 decimals),
  // between two empty records: a = 5.43 gives "a =   5.43000".
  Record()
      .Blanks(indent)
      .Text("a = ")
      .Fixed(l.a, 9, 5)
      .Text("        alpha = ")
      .Fixed(l.alpha, 7, 3)
      .WriteTo(sink);
  Record()
      .Blanks(indent)
      .Text("b = ")
      .Fixed(l.b, 9, 5)
      .Text("        beta  = ")
      .Fixed(l.beta, 7, 3)
      .WriteTo(sink);
  Record()
      .Blanks(indent)
      .Text("c = ")
      .Fixed(l.c, 9, 5)
      .Text("        gamma = ")
      .Fixed(l.gamma, 7, 3)
      .WriteTo(sink);
  sink.WriteRecord("");
}

void ShowNoCellMessage(textio::RecordSink& screen, textio::RecordSink* listing) {
  constexpr std::string_view text = "The lattice constants and angles do not form a cell";
  // The listing is written before the screen; both get two empty records, with the text at 10
  // blanks in the listing and at 1 on the screen.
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
  // The symbol target is bounded by kNameLength, and the remaining six take the numbers in the
  // order the instructions list them.
  return textio::ReadFreeFormat(
      keyboard,
      {textio::TextTarget{&line.symbol, kNameLength}, &line.label, &line.mult, &line.position.x,
       &line.position.y, &line.position.z, &line.radius},
      Handling::Both);
}

template <typename Real>
void WriteAtomListing(textio::RecordSink& sink, const AtomLine<Real>& line,
                      const Fractional<Real>& reduced, int indent) {
  // The position written is the reduced one passed in, not line.position. The symbol takes an
  // 8-wide field, label and multiplicity width 4, coordinates width 9 with 5 decimals, and the
  // radius width 9 with 3.
  Record()
      .Blanks(indent)
      .Text(line.symbol, 8)
      .Integer(line.label, 4)
      .Integer(line.mult, 4)
      .Blanks(2)
      .Fixed(reduced.x, 9, 5)
      .Fixed(reduced.y, 9, 5)
      .Fixed(reduced.z, 9, 5)
      .Fixed(line.radius, 9, 3)
      .WriteTo(sink);
}

// Instantiates the four templates of this file for float and for double.
#define CRYSTAL_STRUCTURE_DIALOGUE_INSTANCES(Real)                                             \
  template textio::ReadStatus AskLatticeConstants<Real>(                                       \
      textio::RecordSource&, textio::RecordSink&, LatticeConstants<Real>&);                    \
  template void WriteLatticeListing<Real>(textio::RecordSink&, const LatticeConstants<Real>&,  \
                                          int);                                                \
  template textio::ReadStatus ReadTypedAtomLine<Real>(textio::RecordSource&, AtomLine<Real>&); \
  template void WriteAtomListing<Real>(textio::RecordSink&, const AtomLine<Real>&,             \
                                       const Fractional<Real>&, int);
CRYSTAL_STRUCTURE_DIALOGUE_INSTANCES(float)
CRYSTAL_STRUCTURE_DIALOGUE_INSTANCES(double)
#undef CRYSTAL_STRUCTURE_DIALOGUE_INSTANCES

}  // namespace crystal
