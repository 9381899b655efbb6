/*
 * Reads a space group from a generator file into a SymmetryBlock: the symbol, the point-group
 * order, the generators and the centring. Each generator gets its square and the square's
 * translation, and one or two powers. The product of (1 + powers) must equal the stated order
 * before the coset expansion fills the operations, whose translations are then reduced.
 * BuildFromGeneratorFile handles one open file in the order symbol, generators, heading listing,
 * expansion, centring, centring listing. ReadSpaceGroup keeps asking for file names until one file
 * builds, and any failed step sends it back for a new name.
 */
#include "crystal/space_group.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/text_file.hpp"
#include "textio/records.hpp"

namespace crystal {
namespace {

using textio::Handling;
using textio::ReadStatus;
using textio::Record;

// Directory prefix handed to TextFile::Open together with the name just read, once for each file
// tried.
constexpr const char* kGeneratorDirectory = "rggen\\";

// One generator as read, with its square and the translation of its square.
template <typename Real>
struct Generator {
  // Integer matrix of the generator, filled row by row from the record.
  Mat3i r{};
  // Translation as read, each component a numerator over a denominator.
  Fractional<Real> t{};
  // r times r, set by SetPowers.
  Mat3i square{};
  // Translation of the square: t + r t, since applying (r, t) twice maps x to r r x + r t + t.
  Fractional<Real> squareT{};
  // How many powers the expansion uses, 1 (r only) or 2 (r and its square); the operation count is
  // multiplied by 1 + ipow.
  int ipow = 1;
};

// The working data of one generator file.
template <typename Real>
struct GeneratorSet {
  // Group order stated in the file; the expanded count has to match it exactly.
  std::int32_t order = 0;
  std::int32_t ngen = 0;
  std::array<Generator<Real>, MAXGEN> gen{};
};

// True only on ReadStatus::Success; an end of file or a malformed value gives false, which the
// callers treat as a failed file.
bool ReadInteger(textio::RecordSource& file, std::int32_t& value) {
  return textio::ReadFreeFormat(file, {&value}, Handling::Both) == ReadStatus::Success;
}

// One generator record: per row the three matrix elements, then numerator
// and denominator of the translation component (a denominator of 0 counts as 1).
template <typename Real>
bool ReadGenerator(textio::RecordSource& file, Generator<Real>& g) {
  // Fifteen integers, five per row: the row 0 -1 0 1 2 gives matrix row (0, -1, 0) and translation
  // component 1/2, and 1 0 0 0 0 gives (1, 0, 0) with 0.
  std::array<std::int32_t, 15> values{};
  std::array<textio::ReadTarget, 15> targets;
  for (std::size_t k = 0; k < values.size(); ++k) targets[k] = &values[k];
  if (textio::ReadFreeFormat(file, targets, Handling::Both) != ReadStatus::Success) return false;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) g.r[i][j] = values[5 * i + j];
    const std::int32_t numerator = values[5 * i + 3];
    std::int32_t denominator = values[5 * i + 4];
    // A zero denominator counts as 1, so 0 0 reads as translation 0 instead of dividing by zero.
    if (denominator == 0) denominator = 1;
    g.t[i] = static_cast<Real>(numerator) / static_cast<Real>(denominator);
  }
  return true;
}

// Order, generator count and generators. False on a read error, an end of
// file, or a generator count the table cannot hold.
template <typename Real>
bool ReadGenerators(textio::RecordSource& file, GeneratorSet<Real>& set) {
  if (!ReadInteger(file, set.order)) return false;
  if (!ReadInteger(file, set.ngen)) return false;
  // Checked before any generator is read, so set.gen is never indexed past MAXGEN.
  if (set.ngen < 0 || set.ngen > MAXGEN) return false;
  for (int g = 0; g < set.ngen; ++g) {
    if (!ReadGenerator(file, set.gen[g])) return false;
  }
  return true;
}

void ShowSymbol(textio::RecordSink& screen, const std::string& sgsym, SymbolEcho echo) {
  // Path-file input shows the symbol without a preceding empty record; the other name sources get
  // one.
  if (echo == SymbolEcho::AfterEmptyRecord) screen.WriteRecord("");
  screen.WriteRecord(" " + sgsym);
}

// Lines 1 to 5 of the group listing; translations as read.
template <typename Real>
void WriteGroupHeading(textio::RecordSink& listing, const std::string& sgsym,
                       const GeneratorSet<Real>& set) {
  listing.WriteRecord("");
  Record().Blanks(10).Text("Space group   ").Text(sgsym, 20).WriteTo(listing);
  Record().Blanks(10).Text("Order of point group  ").Integer(set.order, 2).WriteTo(listing);
  Record().Blanks(9).Integer(set.ngen, 2).Text(" generators").WriteTo(listing);
  // One line per generator: each matrix row as three integers of width 3, then its translation
  // component in width 7 with 3 decimals and 3 blanks.
  for (int g = 0; g < set.ngen; ++g) {
    const Generator<Real>& gen = set.gen[g];
    Record line;
    line.Blanks(10);
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) line.Integer(gen.r[i][j], 3);
      line.Fixed(gen.t[i], 7, 3).Blanks(3);
    }
    line.WriteTo(listing);
  }
}

// Integer product left * right; in Expand the generator power is on the left, so it acts after the
// held operation.
Mat3i Product(const Mat3i& left, const Mat3i& right) {
  Mat3i p{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      p[i][j] = left[i][0] * right[0][j] + left[i][1] * right[1][j] + left[i][2] * right[2][j];
    }
  }
  return p;
}

// r t: for each component the three products summed in order.
template <typename Real>
Fractional<Real> Apply(const Mat3i& r, const Fractional<Real>& t) {
  Fractional<Real> p{};
  for (int i = 0; i < 3; ++i) {
    p[i] = static_cast<Real>(r[i][0]) * t[0] + static_cast<Real>(r[i][1]) * t[1] +
           static_cast<Real>(r[i][2]) * t[2];
  }
  return p;
}

// Squares and powers: a generator whose square is the identity (trace 3) or
// an earlier generator's matrix needs only its first power.
template <typename Real>
void SetPowers(GeneratorSet<Real>& set) {
  for (int g = 0; g < set.ngen; ++g) {
    Generator<Real>& gen = set.gen[g];
    gen.square = Product(gen.r, gen.r);
    const Fractional<Real> rt = Apply(gen.r, gen.t);
    for (int i = 0; i < 3; ++i) gen.squareT[i] = gen.t[i] + rt[i];
    // A square with trace 3 is taken as the identity, so r alone is enough. Otherwise the square's
    // matrix, but not its translation, is compared with each earlier generator's matrix.
    bool firstPowerOnly = gen.square[0][0] + gen.square[1][1] + gen.square[2][2] == 3;
    for (int h = 0; h < g && !firstPowerOnly; ++h) firstPowerOnly = gen.square == set.gen[h].r;
    gen.ipow = firstPowerOnly ? 1 : 2;
  }
}

// The number of operations the coset expansion gives.
template <typename Real>
int ExpandedCount(const GeneratorSet<Real>& set) {
  // Product of (1 + ipow) over the generators: ipows 1, 1, 2 give 2 * 2 * 3 = 12.
  int count = 1;
  for (int g = 0; g < set.ngen; ++g) count *= 1 + set.gen[g].ipow;
  return count;
}

// Coset expansion without duplicate test, in the order generator, power,
// operation; the caller has checked that the count fits the table.
template <typename Real>
void Expand(const GeneratorSet<Real>& set, SymmetryBlock<Real>& block) {
  // Operation 0 is the identity with zero translation; every later operation is built from an
  // earlier one.
  block.rot[0] = Mat3i{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  block.tra[0] = Fractional<Real>{};
  block.nsym = 1;
  for (int g = 0; g < set.ngen; ++g) {
    const Generator<Real>& gen = set.gen[g];
    // Only the operations present before this generator are combined with its powers, so each
    // power adds held operations: held 2 with ipow 2 takes nsym from 2 to 6.
    const int held = block.nsym;
    for (int p = 1; p <= gen.ipow; ++p) {
      const Mat3i& power = p == 1 ? gen.r : gen.square;
      const Fractional<Real>& shift = p == 1 ? gen.t : gen.squareT;
      for (int m = 0; m < held; ++m) {
        const int n = block.nsym++;
        block.rot[n] = Product(power, block.rot[m]);
        // The new translation is the power applied to the old translation plus the power's own
        // shift, which is the translation of (power, shift) applied after operation m.
        const Fractional<Real> moved = Apply(power, block.tra[m]);
        for (int i = 0; i < 3; ++i) block.tra[n][i] = moved[i] + shift[i];
      }
    }
  }
}

// Each of the three translation components of every operation goes through ReduceTranslation with
// the tolerance epsTra.
template <typename Real>
void ReduceTranslations(SymmetryBlock<Real>& block, Real epsTra) {
  for (int m = 0; m < block.nsym; ++m) {
    for (int i = 0; i < 3; ++i) block.tra[m][i] = ReduceTranslation(block.tra[m][i], epsTra);
  }
}

// Screen message on a count mismatch, for example " n =  6 group elements instead of ns =  4".
void ShowCountMessage(textio::RecordSink& screen, int nsym, int order) {
  Record()
      .Text(" n =")
      .Integer(nsym, 3)
      .Text(" group elements")
      .Text(" instead of ns =")
      .Integer(order, 3)
      .WriteTo(screen);
}

// The centring table selected by the first character of the centring record;
// false when the character announces an explicit list.
template <typename Real>
bool SetTableCentring(char first, SymmetryBlock<Real>& block) {
  const Real half = Real(1) / Real(2);
  const Real third = Real(1) / Real(3);
  const Real twoThirds = Real(2) / Real(3);
  // Upper and lower case select the same table; cen[0] is not set here, because ReadCentring has
  // already zeroed it.
  switch (first) {
    case 'P':
    case 'p':
      block.ncen = 1;
      return true;
    case 'A':
    case 'a':
      block.ncen = 2;
      block.cen[1] = {0, half, half};
      return true;
    case 'B':
    case 'b':
      block.ncen = 2;
      block.cen[1] = {half, 0, half};
      return true;
    case 'C':
    case 'c':
      block.ncen = 2;
      block.cen[1] = {half, half, 0};
      return true;
    case 'I':
    case 'i':
      block.ncen = 2;
      block.cen[1] = {half, half, half};
      return true;
    case 'F':
    case 'f':
      block.ncen = 4;
      block.cen[1] = {0, half, half};
      block.cen[2] = {half, 0, half};
      block.cen[3] = {half, half, 0};
      return true;
    case 'R':
    case 'r':
      block.ncen = 3;
      block.cen[1] = {twoThirds, third, third};
      block.cen[2] = {third, twoThirds, twoThirds};
      return true;
    default:
      return false;
  }
}

// One explicit centring vector: a1 b1 a2 b2 a3 b3 gives (a1/b1, a2/b2, a3/b3).
template <typename Real>
bool ReadCentringVector(textio::RecordSource& file, Fractional<Real>& vector) {
  // Six values read as Real rather than as integers: 1 2 1 2 0 1 gives (0.5, 0.5, 0).
  std::array<Real, 6> values{};
  std::array<textio::ReadTarget, 6> targets;
  for (std::size_t k = 0; k < values.size(); ++k) targets[k] = &values[k];
  if (textio::ReadFreeFormat(file, targets, Handling::Both) != ReadStatus::Success) return false;
  for (int i = 0; i < 3; ++i) {
    Real denominator = values[2 * i + 1];
    // A zero denominator counts as 1, as for the generator translations.
    if (denominator == 0) denominator = 1;
    vector[i] = values[2 * i] / denominator;
  }
  return true;
}

// The centring part of the file. False on a read error, an end of file, or a
// centring count outside 1..MAXCEN.
template <typename Real>
bool ReadCentring(textio::RecordSource& file, SymmetryBlock<Real>& block) {
  // Zeroing the first four vectors makes cen[0] the null centring and leaves no earlier vectors in
  // the slots a table choice does not set.
  for (int c = 0; c < 4; ++c) block.cen[c] = Fractional<Real>{};
  std::string record;
  // Only the first character of the centring record is read; it either picks a table or announces
  // an explicit list.
  if (textio::ReadText(file, 1, record, Handling::EndOfInput) != ReadStatus::Success) return false;
  if (SetTableCentring(record[0], block)) return true;
  std::int32_t ncen = 0;
  if (!ReadInteger(file, ncen)) return false;
  // ncen includes the null centring, so the file holds only ncen - 1 vectors, which fill cen[1]
  // onwards; ncen 1 reads none.
  if (ncen < 1 || ncen > MAXCEN) return false;
  block.ncen = ncen;
  for (int c = 1; c < ncen; ++c) {
    if (!ReadCentringVector(file, block.cen[c])) return false;
  }
  return true;
}

// Lines 6 to 8 of the group listing: four vectors to a line, 9 blanks before
// the first line only.
template <typename Real>
void WriteCentringListing(textio::RecordSink& listing, const SymmetryBlock<Real>& block) {
  listing.WriteRecord("");
  Record().Blanks(10).Text("Centering translations").WriteTo(listing);
  Record line;
  line.Blanks(9);
  // Each vector is three width-5 fields with 2 decimals plus 3 blanks. A line goes out after every
  // fourth vector and after the last one, so ncen 2 gives one line and ncen 6 two; the fresh
  // Record gives later lines no leading blanks.
  for (int c = 0; c < block.ncen; ++c) {
    for (int i = 0; i < 3; ++i) line.Fixed(block.cen[c][i], 5, 2);
    line.Blanks(3);
    if (c % 4 == 3 || c + 1 == block.ncen) {
      line.WriteTo(listing);
      line = Record();
    }
  }
}

// The generator-file name from the source the call was given; false at an
// end of input that the source reports.
bool ObtainGeneratorFileName(const SpaceGroupIo& io, std::string& name) {
  switch (io.nameSource) {
    case GroupNameSource::KeyboardPrompt:
      io.screen.WriteRecord("");
      io.screen.WriteRecord(" Name of the file with space-group generators ?");
      // Up to 8 characters; the typed name is copied to the echo sink when one is given.
      if (textio::ReadText(io.names, 8, name, Handling::EndOfInput) != ReadStatus::Success) {
        return false;
      }
      if (io.echo != nullptr) io.echo->WriteRecord(name);
      return true;
    case GroupNameSource::CrystalFileRecord:
      // The read status is not examined, so this source always reports a name.
      textio::ReadText(io.names, 8, name, Handling::None);
      return true;
    case GroupNameSource::PathFileRecord:
      return textio::ReadText(io.names, 8, name, Handling::EndOfInput) == ReadStatus::Success;
  }
  // Reached only for a nameSource value outside the three cases.
  return false;
}

}  // namespace

// Returns Restart at the first failed step. By then block may be partly filled, and the listing
// may already hold the group heading, which is written before the count is checked.
template <typename Real>
GeneratorFileResult BuildFromGeneratorFile(textio::RecordSource& file, Real epsTra,
                                           SymmetryBlock<Real>& block, textio::RecordSink& screen,
                                           textio::RecordSink* listing, SymbolEcho echo) {
  // The symbol is read with Handling::None and shown whatever the read produced.
  textio::ReadText(file, 20, block.sgsym, Handling::None);
  ShowSymbol(screen, block.sgsym, echo);

  GeneratorSet<Real> set;
  if (!ReadGenerators(file, set)) return GeneratorFileResult::Restart;
  if (listing != nullptr) WriteGroupHeading(*listing, block.sgsym, set);

  SetPowers(set);
  const int count = ExpandedCount(set);
  // A mismatch with the stated order is reported on the screen, while a count above MAXSYM returns
  // Restart without a message.
  if (count != set.order) {
    ShowCountMessage(screen, count, set.order);
    return GeneratorFileResult::Restart;
  }
  if (count > MAXSYM) return GeneratorFileResult::Restart;
  Expand(set, block);
  // Translations are reduced only after the whole expansion, so all products are formed from
  // unreduced values.
  ReduceTranslations(block, epsTra);

  if (!ReadCentring(file, block)) return GeneratorFileResult::Restart;
  if (listing != nullptr) WriteCentringListing(*listing, block);
  return GeneratorFileResult::Built;
}

template <typename Real>
SpaceGroupResult ReadSpaceGroup(const SpaceGroupIo& io, const Settings<Real>& settings,
                                SymmetryBlock<Real>& block) {
  // Path-file records echo the symbol alone; keyboard and crystal-file names put an empty record
  // before it.
  const SymbolEcho echo = io.nameSource == GroupNameSource::PathFileRecord
                              ? SymbolEcho::SymbolOnly
                              : SymbolEcho::AfterEmptyRecord;
  std::string name;
  // Repeats until a file builds; apart from that, only a failed name read leaves the loop.
  for (;;) {
    if (!ObtainGeneratorFileName(io, name)) return SpaceGroupResult::EndOfInput;
    platform::TextFile file;
    // Each attempt opens a fresh file under the generator directory and closes it before the
    // result is looked at.
    file.Open(kGeneratorDirectory, name);
    const GeneratorFileResult result =
        BuildFromGeneratorFile(file, settings.epsTra, block, io.screen, io.listing, echo);
    file.Close();
    if (result == GeneratorFileResult::Built) return SpaceGroupResult::Built;
  }
}

// Explicit instantiations for single and double precision, the only two this file provides.
template GeneratorFileResult BuildFromGeneratorFile<float>(textio::RecordSource&, float,
                                                           SymmetryBlock<float>&,
                                                           textio::RecordSink&, textio::RecordSink*,
                                                           SymbolEcho);
template GeneratorFileResult BuildFromGeneratorFile<double>(textio::RecordSource&, double,
                                                            SymmetryBlock<double>&,
                                                            textio::RecordSink&,
                                                            textio::RecordSink*, SymbolEcho);
template SpaceGroupResult ReadSpaceGroup<float>(const SpaceGroupIo&, const Settings<float>&,
                                                SymmetryBlock<float>&);
template SpaceGroupResult ReadSpaceGroup<double>(const SpaceGroupIo&, const Settings<double>&,
                                                 SymmetryBlock<double>&);

}  // namespace crystal
