#pragma once
// The PathFile: a path of structures of one atom in the directory ruvadata/.
//
//   TitleRecord         the title, 50 characters, blank-padded
//   SpaceGroupRecord    the name of a generator file, 8 characters
//   MultiplicityRecord  the atoms per cell, one free-format integer
//   StructureRecord...  a b c alpha beta gamma x y z in fixed columns
//   CaptionRecord       after every key structure
//
// A StructureRecord is 75 columns without separators: a, b, c, x, y, z in
// fields of 9 with 5 decimals, the angles in fields of 7 with 2 decimals. A
// structure whose first value is 0 or negative is a key structure: its
// lattice constant a is the absolute value, and the next line is its caption.
// Writers hold the values in single precision; readers read them in single or
// double precision, as free-format reals.
//
// The columns touch: a value that fills its field exactly runs into its left
// neighbour, and the two then read as one malformed number. So b, c, x, y, z
// must stay strictly between -10 and 100 and the angles strictly between -100
// and 1000 for a file to read back as written.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "records/data_directories.hpp"
#include "textio/free_format.hpp"
#include "textio/record_stream.hpp"

namespace paths {

// The directory prefix of every PathFile.
using crystal::kPathDirectory;

inline constexpr std::size_t kNameLength = 8;       // a file name as typed
inline constexpr std::size_t kTitleLength = 50;     // TitleRecord
inline constexpr std::size_t kCaptionLength = 50;   // CaptionRecord
inline constexpr std::size_t kGroupNameLength = 8;  // SpaceGroupRecord

// The nine values of one StructureRecord.
template <class Real>
struct PathStructure {
  Real a{}, b{}, c{};
  Real alpha{}, beta{}, gamma{};
  Real x{}, y{}, z{};

  // The values in the order of the record's columns.
  static constexpr std::array<Real PathStructure::*, 9> kValues = {
      &PathStructure::a,     &PathStructure::b,    &PathStructure::c,
      &PathStructure::alpha, &PathStructure::beta, &PathStructure::gamma,
      &PathStructure::x,     &PathStructure::y,    &PathStructure::z};
};

// A structure read with its first value 0 or negative is a key structure.
template <class Real>
bool IsKey(const PathStructure<Real>& s) {
  return s.a <= Real(0);
}

// The three header records.
struct PathHeader {
  std::string title;      // 50 characters
  std::string groupName;  // 8 characters
  std::int32_t multiplicity = 0;
};

// ---- Writing (single precision) ---------------------------------------

// The 75 columns of a StructureRecord, the values written as they stand.
std::string StructureRecordText(const PathStructure<float>& s);

void WriteHeader(textio::RecordSink& file, const PathHeader& header);

// An ordinary StructureRecord, or a key as stored by a reader (a <= 0): the
// values are written as they stand.
void WriteStructureRecord(textio::RecordSink& file, const PathStructure<float>& s);

// The caption text, cut or blank-padded to 50 characters; an empty text gives
// an empty line.
void WriteCaptionRecord(textio::RecordSink& file, std::string_view caption);

// A key structure given with its lattice constant a as a length: the record
// carries -a and is followed by its caption.
void WriteKeyStructure(textio::RecordSink& file, const PathStructure<float>& s,
                       std::string_view caption);

// ---- Reading (single or double precision) -----------------------------

// The TitleRecord: the first 50 characters of the line, blank-padded.
textio::ReadStatus ReadTitleRecord(textio::RecordSource& file, std::string& title,
                                   textio::Handling handling);
// The SpaceGroupRecord: the first 8 characters of the line.
textio::ReadStatus ReadSpaceGroupRecord(textio::RecordSource& file, std::string& groupName,
                                        textio::Handling handling);
// The MultiplicityRecord: one free-format integer.
textio::ReadStatus ReadMultiplicityRecord(textio::RecordSource& file, std::int32_t& multiplicity,
                                          textio::Handling handling);

// One StructureRecord and, for a key structure, its CaptionRecord.
template <class Real>
struct PathEntry {
  PathStructure<Real> structure;  // a with the sign read: 0 or negative for a key
  bool key = false;
  std::string caption;  // 50 characters for a key; untouched otherwise
};

// Reads nine free-format reals (from as many lines as needed) and, when the
// first is 0 or negative, the next line as the caption. `handling` says which
// failures of the nine values the caller handles; a missing caption after a
// key is never handled (it throws textio::Failure). On a failure the values
// of `entry` are not a structure.
template <class Real>
textio::ReadStatus ReadPathEntry(textio::RecordSource& file, PathEntry<Real>& entry,
                                 textio::Handling handling);

extern template textio::ReadStatus ReadPathEntry<float>(textio::RecordSource&, PathEntry<float>&,
                                                        textio::Handling);
extern template textio::ReadStatus ReadPathEntry<double>(textio::RecordSource&, PathEntry<double>&,
                                                         textio::Handling);

}  // namespace paths
