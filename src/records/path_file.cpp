/*
 * Builds and parses the records of a PathFile. The member-pointer array PathStructure::kValues
 * gives the column order for both directions: StructureRecordText pairs it with kColumns to write
 * nine fixed fields, and ReadPathEntry uses it to aim nine free-format targets. A key structure is
 * marked by the sign of a: WriteKeyStructure stores -a and then writes the caption, and
 * ReadPathEntry tests the sign and then reads the caption line.
 */
#include "records/path_file.hpp"

#include <array>

#include "textio/records.hpp"

namespace paths {

namespace {

// Field widths and decimals of the nine columns: lengths and coordinates
// 9.5, angles 7.2.
struct Column {
  int width;
  int decimals;
};
// The entries must stay in the order of kValues; the widths add up to 75 columns (3×9 + 3×7 +
// 3×9).
constexpr std::array<Column, 9> kColumns = {{
    {9, 5},
    {9, 5},
    {9, 5},  // a, b, c
    {7, 2},
    {7, 2},
    {7, 2},  // alpha, beta, gamma
    {9, 5},
    {9, 5},
    {9, 5},  // x, y, z
}};

}  // namespace

std::string StructureRecordText(const PathStructure<float>& s) {
  textio::Record record;
  for (std::size_t i = 0; i < kColumns.size(); ++i) {
    record.Fixed(s.*PathStructure<float>::kValues[i], kColumns[i].width, kColumns[i].decimals);
  }
  return record.Str();
}

void WriteHeader(textio::RecordSink& file, const PathHeader& header) {
  file.WriteRecord(textio::LeftField(header.title, kTitleLength));
  file.WriteRecord(textio::LeftField(header.groupName, kGroupNameLength));
  textio::WriteFreeFormat(file, {header.multiplicity});
}

void WriteStructureRecord(textio::RecordSink& file, const PathStructure<float>& s) {
  file.WriteRecord(StructureRecordText(s));
}

void WriteCaptionRecord(textio::RecordSink& file, std::string_view caption) {
  // An empty caption gives an empty record, not 50 blanks.
  file.WriteRecord(caption.empty() ? std::string() : textio::LeftField(caption, kCaptionLength));
}

void WriteKeyStructure(textio::RecordSink& file, const PathStructure<float>& s,
                       std::string_view caption) {
  PathStructure<float> key = s;
  // For example, a = 2.5 is written as -2.5, so IsKey (a <= 0) marks the record as a key when it
  // is read back.
  key.a = -s.a;
  WriteStructureRecord(file, key);
  WriteCaptionRecord(file, caption);
}

textio::ReadStatus ReadTitleRecord(textio::RecordSource& file, std::string& title,
                                   textio::Handling handling) {
  return textio::ReadText(file, kTitleLength, title, handling);
}

textio::ReadStatus ReadSpaceGroupRecord(textio::RecordSource& file, std::string& groupName,
                                        textio::Handling handling) {
  return textio::ReadText(file, kGroupNameLength, groupName, handling);
}

textio::ReadStatus ReadMultiplicityRecord(textio::RecordSource& file, std::int32_t& multiplicity,
                                          textio::Handling handling) {
  return textio::ReadFreeFormat(file, {&multiplicity}, handling);
}

template <class Real>
textio::ReadStatus ReadPathEntry(textio::RecordSource& file, PathEntry<Real>& entry,
                                 textio::Handling handling) {
  PathStructure<Real>& s = entry.structure;
  std::array<textio::ReadTarget, 9> targets;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    targets[i] = &(s.*PathStructure<Real>::kValues[i]);
  }
  const textio::ReadStatus status = textio::ReadFreeFormat(file, targets, handling);
  if (status != textio::ReadStatus::Success) return status;
  // Whether the entry is a key is decided only after all nine values have been read successfully.
  entry.key = IsKey(s);
  // The caller's handling is not passed on here: a missing caption line throws, and the status
  // returned is the one from the structure values.
  if (entry.key) textio::ReadText(file, kCaptionLength, entry.caption, textio::Handling::None);
  return status;
}

template textio::ReadStatus ReadPathEntry<float>(textio::RecordSource&, PathEntry<float>&,
                                                 textio::Handling);
template textio::ReadStatus ReadPathEntry<double>(textio::RecordSource&, PathEntry<double>&,
                                                  textio::Handling);

}  // namespace paths
