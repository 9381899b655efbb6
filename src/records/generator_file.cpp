#include "records/generator_file.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "textio/free_format.hpp"

namespace crystal {
namespace {

using textio::Handling;
using textio::ReadStatus;

bool ReadCount(textio::RecordSource& file, std::int32_t& value) {
  return textio::ReadFreeFormat(file, {&value}, Handling::Both) == ReadStatus::Success;
}

bool WithinBound(std::int32_t value, std::int32_t bound) {
  return value >= -bound && value <= bound;
}

// Whether the 15 values of a generator record lie in the range the expansion
// can take: matrix elements within kMaxGeneratorElement, numerators and
// denominators within kMaxTranslationTerm.
bool IsGeneratorInRange(const std::array<std::int32_t, 15>& values) {
  for (std::size_t k = 0; k < values.size(); ++k) {
    const std::int32_t bound = k % 5 < 3 ? kMaxGeneratorElement : kMaxTranslationTerm;
    if (!WithinBound(values[k], bound)) return false;
  }
  return true;
}

// One generator record: per row the three matrix elements, then numerator
// and denominator of the translation component (a denominator of 0 counts as 1).
// A value outside the range of IsGeneratorInRange makes the record faulty.
template <typename Real>
bool ReadGenerator(textio::RecordSource& file, Generator<Real>& g) {
  std::array<std::int32_t, 15> values{};
  std::array<textio::ReadTarget, 15> targets;
  for (std::size_t k = 0; k < values.size(); ++k) targets[k] = &values[k];
  if (textio::ReadFreeFormat(file, targets, Handling::Both) != ReadStatus::Success) return false;
  if (!IsGeneratorInRange(values)) return false;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) g.r[i][j] = values[5 * i + j];
    const std::int32_t numerator = values[5 * i + 3];
    std::int32_t denominator = values[5 * i + 4];
    if (denominator == 0) denominator = 1;
    g.t[i] = static_cast<Real>(numerator) / static_cast<Real>(denominator);
  }
  return true;
}

// One explicit centring vector: a1 b1 a2 b2 a3 b3 gives (a1/b1, a2/b2, a3/b3).
// A quotient beyond the real range (a huge numerator over a tiny denominator)
// makes the record faulty.
template <typename Real>
bool ReadCentringVector(textio::RecordSource& file, Fractional<Real>& vector) {
  std::array<Real, 6> values{};
  std::array<textio::ReadTarget, 6> targets;
  for (std::size_t k = 0; k < values.size(); ++k) targets[k] = &values[k];
  if (textio::ReadFreeFormat(file, targets, Handling::Both) != ReadStatus::Success) return false;
  for (int i = 0; i < 3; ++i) {
    Real denominator = values[2 * i + 1];
    if (denominator == 0) denominator = 1;
    vector[i] = values[2 * i] / denominator;
    if (!std::isfinite(vector[i])) return false;
  }
  return true;
}

}  // namespace

void ReadGroupSymbol(textio::RecordSource& file, std::string& sgsym) {
  textio::ReadText(file, 20, sgsym, Handling::None);
}

// Order, generator count and generators. False on a read error, an end of
// file, or a generator count the table cannot hold.
template <typename Real>
bool ReadGenerators(textio::RecordSource& file, GeneratorSet<Real>& set) {
  if (!ReadCount(file, set.order)) return false;
  if (!ReadCount(file, set.ngen)) return false;
  if (set.ngen < 0 || set.ngen > MAXGEN) return false;
  for (int g = 0; g < set.ngen; ++g) {
    if (!ReadGenerator(file, set.gen[g])) return false;
  }
  return true;
}

// The centring part of the file. False on a read error, an end of file, or a
// centring count outside 1..MAXCEN.
template <typename Real>
bool ReadCentring(textio::RecordSource& file, SymmetryBlock<Real>& block) {
  for (int c = 0; c < 4; ++c) block.cen[c] = Fractional<Real>{};
  std::string record;
  if (textio::ReadText(file, 1, record, Handling::EndOfInput) != ReadStatus::Success) return false;
  if (SetLatticeCentring(record[0], block)) return true;
  std::int32_t ncen = 0;
  if (!ReadCount(file, ncen)) return false;
  if (ncen < 1 || ncen > MAXCEN) return false;
  block.ncen = ncen;
  for (int c = 1; c < ncen; ++c) {
    if (!ReadCentringVector(file, block.cen[c])) return false;
  }
  return true;
}

template bool ReadGenerators<float>(textio::RecordSource&, GeneratorSet<float>&);
template bool ReadGenerators<double>(textio::RecordSource&, GeneratorSet<double>&);
template bool ReadCentring<float>(textio::RecordSource&, SymmetryBlock<float>&);
template bool ReadCentring<double>(textio::RecordSource&, SymmetryBlock<double>&);

}  // namespace crystal
