#pragma once
// The generator file of a space group, record by record: the symbol, the
// point-group order, the generators (per row three matrix elements and the
// translation as numerator and denominator) and the centring (a lattice
// letter, or a count and that many vectors less one).
#include <string>

#include "geometry/space_group.hpp"
#include "geometry/symmetry.hpp"
#include "textio/record_stream.hpp"

namespace crystal {

// The symbol record (20 characters); its end of file is an unhandled end of
// input (throws textio::Failure).
void ReadGroupSymbol(textio::RecordSource& file, std::string& sgsym);

// Order, generator count and generators. False on a read error, an end of
// file, a generator count the table cannot hold, or a generator value outside
// the range the expansion can take (kMaxGeneratorElement, kMaxTranslationTerm).
template <typename Real>
bool ReadGenerators(textio::RecordSource& file, GeneratorSet<Real>& set);

// The centring part of the file into `block` (ncen and cen). False on a read
// error, an end of file, a centring count outside 1..MAXCEN, or a vector
// component beyond the real range.
template <typename Real>
bool ReadCentring(textio::RecordSource& file, SymmetryBlock<Real>& block);

}  // namespace crystal
