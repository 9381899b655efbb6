#pragma once
// The structure input that the atom and the void program share, step by
// step: title, space group, lattice constants and atom lines, with the
// keyboard questions and the listing sections they produce (header, lattice,
// atoms). In keyboard mode every answer goes to the crystal file as it is
// given; in file mode the crystal file is read instead. Each step reports
// whether the pass goes on. Listing records start with 10 blanks; their
// screen forms with one blank (the control character) instead.
#include <string>
#include <string_view>

#include "dialogue/flow.hpp"
#include "dialogue/stops.hpp"
#include "geometry/metric.hpp"
#include "geometry/settings.hpp"
#include "geometry/structure.hpp"
#include "geometry/symmetry.hpp"
#include "geometry/vec.hpp"
#include "platform/text_file.hpp"
#include "textio/free_format.hpp"
#include "textio/record_stream.hpp"

namespace crystal {

// The streams of the structure input; the program opens the files.
struct StructureInputIo {
  textio::RecordSource& keyboard;
  textio::RecordSink& screen;
  textio::RecordSink& listing;
  platform::TextFile& crystalFile;  // written in keyboard mode, read in file mode
  platform::TextFile& voidFile;     // receives the voids (cations) of the atom lines
  bool keyin;                       // keyboard mode
  platform::FileSystem& files;      // where the generator files are read
};

// What the structure input of the atom program and of the void program
// differ in, besides the real type.
template <typename Real>
struct StructureInputVariant {
  const Settings<Real>& settings;
  // The listing header: the spaced program name and the credit text after it.
  std::string_view spacedName;
  std::string_view credit;
  // Framework radii are stored divided by the largest lattice constant;
  // false keeps them in Angstrom.
  bool radiiInLengthUnit;
  // The voids of a crystal file go to the void file as the typed ones do;
  // false writes the typed ones only.
  bool voidsOfFileInputWritten;
  // The end of a typed atom list in the crystal file.
  void (*writeEndOfAtomList)(textio::RecordSink& crystalFile);
};

// Title and listing header. End of input at the keyboard gives EndSection.
template <typename Real>
Flow ReadTitle(const StructureInputIo& io, const StructureInputVariant<Real>& variant,
               std::string& title);

// The space group (generator file named at the keyboard or by the crystal
// file). End of input at the keyboard name gives NewPass.
template <typename Real>
Flow ReadStructureSpaceGroup(const StructureInputIo& io, const StructureInputVariant<Real>& variant,
                             SymmetryBlock<Real>& group);

// Lattice constants, their listing and the metric set-up. End of input or a
// malformed number at the keyboard gives EndSection; so does a lattice that
// forms no cell, after a message on the screen and in the listing.
template <typename Real>
Flow ReadLatticeConstants(const StructureInputIo& io, const StructureInputVariant<Real>& variant,
                          LatticeConstants<Real>& lattice, MetricBlock<Real>& metric);

// The start of the atom list: the cell emptied, the instructions (keyboard
// mode) and the "Atoms :" record of the listing.
template <typename Real>
void StartAtomList(const StructureInputIo& io, AsymmetricUnit<Real>& unit,
                   CellAtomList<Real>& cell);

// What ended the atom list when it did not end normally.
struct AtomInputStop {
  StopKind kind = StopKind::None;
  int generated = 0;  // the two counts of the wrong-count stop
  int expected = 0;
};

// The atom lines up to the end of the list: each reduced and listed; voids
// (label 0) written to the void file (see the variant) and not stored;
// framework atoms stored and expanded into the cell with the multiplicity
// check. At most MAXASYM lines are taken; a further line stops the pass. A
// malformed typed line is counted and otherwise ignored. In keyboard mode the
// end of the list is written to the crystal file.
template <typename Real>
AtomInputStop ReadAtomLines(const StructureInputIo& io, const StructureInputVariant<Real>& variant,
                            const SymmetryBlock<Real>& group, const MetricBlock<Real>& metric,
                            AsymmetricUnit<Real>& unit, CellAtomList<Real>& cell);

// The pieces of the steps.

inline constexpr int kListingIndent = 10;
inline constexpr int kScreenIndent = 1;

// Whether the spaced program name, 8 blanks and the credit text make the 49
// characters that the first header record holds after its 10 leading blanks.
constexpr bool FillsListingHeader(std::string_view spacedName, std::string_view credit) {
  return spacedName.size() + 8 + credit.size() == 49;
}

// 10 blanks, the spaced program name, 8 blanks and the credit text; an empty
// record; 10 blanks and the title.
void WriteListingHeader(textio::RecordSink& listing, std::string_view spacedName,
                        std::string_view credit, std::string_view title);

// An empty record, then " Lattice constants (in Angstrom) and angles?"; the
// six values in free format, end of input and a malformed number handled.
template <typename Real>
textio::ReadStatus AskLatticeConstants(textio::RecordSource& keyboard, textio::RecordSink& screen,
                                       LatticeConstants<Real>& lattice);

// The lattice listing (or its screen form, with indent 1): the values as entered.
template <typename Real>
void WriteLatticeListing(textio::RecordSink& sink, const LatticeConstants<Real>& lattice,
                         int indent);

// The message for lattice constants that form no cell (a length of zero or
// below, or angles that span no volume), on the screen and, when given, in the
// listing; the pass then goes to its end section.
void ShowNoCellMessage(textio::RecordSink& screen, textio::RecordSink* listing);

// The instructions on the screen before the first typed atom line.
void ShowAtomInstructions(textio::RecordSink& screen);

// The record of 10 blanks and "Atoms :".
void WriteAtomsHeading(textio::RecordSink& listing);

// One typed atom line in free format: the quoted symbol, label, multiplicity,
// x, y, z and the radius. End of input and a malformed value are handled.
template <typename Real>
textio::ReadStatus ReadTypedAtomLine(textio::RecordSource& keyboard, AtomLine<Real>& line);

// One atom-listing record: symbol, label, multiplicity, the reduced position
// and the radius in Angstrom.
template <typename Real>
void WriteAtomListing(textio::RecordSink& sink, const AtomLine<Real>& line,
                      const Fractional<Real>& reduced, int indent);

}  // namespace crystal
