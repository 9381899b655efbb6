#pragma once
// The parts of the structure input that the atom and the void program share:
// the keyboard questions for lattice constants and atom lines, and the
// listing sections they produce (header, lattice, atoms). Listing records
// start with 10 blanks; their screen forms with one blank (the control
// character) instead.
#include <string>
#include <string_view>

#include "crystal/metric.hpp"
#include "crystal/structure.hpp"
#include "crystal/vec.hpp"
#include "textio/free_format.hpp"
#include "textio/record_stream.hpp"

namespace crystal {

inline constexpr int kListingIndent = 10;
inline constexpr int kScreenIndent = 1;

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
