/*
 * Writes and reads the records of the crystal and void files, putting fixed-width text and number
 * fields together with textio::Record and reading numbers back in free format. An atom and a void
 * each take two records, a name record and then a numbers record, and the readers take them in
 * that same order. ReadAtomRecord stops at an end symbol before it reads any numbers, so a caller
 * loops over atoms until it returns false and then goes on with the record after "END". The
 * templates are instantiated for float and double at the end of the file.
 */
#include "records/crystal_file.hpp"

#include "textio/free_format.hpp"
#include "textio/records.hpp"

namespace crystal {

using textio::Handling;
using textio::ReadStatus;
using textio::Record;

void WriteTitleRecord(textio::RecordSink& file, std::string_view title) {
  // LeftField cuts a longer title to kTitleLength characters or pads a shorter one with blanks, so
  // the record width is always 50.
  Record().Text(textio::LeftField(title, kTitleLength)).WriteTo(file);
}

void WriteSpaceGroupRecord(textio::RecordSink& file, std::string_view name) {
  Record().Text(textio::LeftField(name, kNameLength)).WriteTo(file);
}

template <typename Real>
void WriteLatticeRecord(textio::RecordSink& file, const LatticeConstants<Real>& lattice) {
  // WriteFreeFormat decides how the six values are split over records, so the number of lines
  // depends on the real type.
  textio::WriteFreeFormat(
      file, {lattice.a, lattice.b, lattice.c, lattice.alpha, lattice.beta, lattice.gamma});
}

template <typename Real>
void WriteAtomRecord(textio::RecordSink& file, const AtomLine<Real>& line) {
  Record().Text(textio::LeftField(line.symbol, kNameLength)).WriteTo(file);
  // The numbers record is read back in free format, in the same order: label, mult, x, y, z,
  // radius.
  Record()
      .Integer(line.label, 4)
      .Integer(line.mult, 4)
      .Fixed(line.position.x, 13, 8)
      .Fixed(line.position.y, 13, 8)
      .Fixed(line.position.z, 13, 8)
      .Fixed(line.radius, 8, 3)
      .WriteTo(file);
}

void WriteEndRecord(textio::RecordSink& file) { file.WriteRecord("END"); }

void WritePlaneTypeRecord(textio::RecordSink& file, std::int32_t answer) {
  Record().Integer(answer, 3).WriteTo(file);
}

void WriteVoidProgramEndRecords(textio::RecordSink& file) {
  WriteEndRecord(file);
  // The zero record must come after "END", because that is the order in which the void program's
  // list ends.
  Record().Integer(0, 2).WriteTo(file);
}

std::string ReadTitleRecord(textio::RecordSource& file) {
  std::string title;
  // With Handling::None, an end of file here throws textio::Failure rather than returning an empty
  // title.
  textio::ReadText(file, kTitleLength, title, Handling::None);
  return title;
}

template <typename Real>
void ReadLatticeRecord(textio::RecordSource& file, LatticeConstants<Real>& lattice) {
  textio::ReadFreeFormat(
      file, {&lattice.a, &lattice.b, &lattice.c, &lattice.alpha, &lattice.beta, &lattice.gamma},
      Handling::None);
}

bool IsEndSymbol(std::string_view symbol) {
  const std::string fixed = textio::LeftField(symbol, kNameLength);
  // The symbol is compared in its padded 8-character form, so case variants other than the three
  // listed do not match. For example, "END" pads to "END" plus five blanks and matches, and "END
  // X" is cut to its first 8 characters and matches too.
  return fixed == "END     " || fixed == "end     " || fixed == "End     ";
}

template <typename Real>
bool ReadAtomRecord(textio::RecordSource& file, AtomLine<Real>& line) {
  textio::ReadText(file, kNameLength, line.symbol, Handling::None);
  // Returning here leaves the numbers record unread, so the record after the end symbol is still
  // there for the caller.
  if (IsEndSymbol(line.symbol)) return false;
  textio::ReadFreeFormat(
      file,
      {&line.label, &line.mult, &line.position.x, &line.position.y, &line.position.z, &line.radius},
      Handling::None);
  return true;
}

std::int32_t ReadPlaneTypeRecord(textio::RecordSource& file) {
  std::int32_t planeType = 0;
  // A null value or a slash leaves the target unchanged, so such a record reads as 0.
  textio::ReadFreeFormat(file, {&planeType}, Handling::None);
  return planeType;
}

template <typename Real>
void WriteVoidRecord(textio::RecordSink& file, std::string_view name,
                     const Fractional<Real>& position) {
  Record().Text(textio::LeftField(name, kNameLength)).WriteTo(file);
  Record().Fixed(position.x, 13, 8).Fixed(position.y, 13, 8).Fixed(position.z, 13, 8).WriteTo(file);
}

void WriteVertexTypeVoidRecord(textio::RecordSink& file, int type,
                               const Fractional<double>& position) {
  Record().Text("void").Integer(type, 2).WriteTo(file);
  Record().Fixed(position.x, 13, 8).Fixed(position.y, 13, 8).Fixed(position.z, 13, 8).WriteTo(file);
}

template <typename Real>
bool ReadVoidRecord(textio::RecordSource& file, std::string& name, Fractional<Real>& position) {
  // Only an end of input is handled here: running out of records at a name record ends the void
  // list and returns false, while any other failure throws.
  if (textio::ReadText(file, kNameLength, name, Handling::EndOfInput) != ReadStatus::Success) {
    return false;
  }
  // A void whose name record is present but whose position record is missing or malformed throws
  // textio::Failure.
  textio::ReadFreeFormat(file, {&position.x, &position.y, &position.z}, Handling::None);
  return true;
}

// Explicit instantiation lets the template definitions stay in this file while callers use float
// or double.
#define CRYSTAL_FILE_INSTANCES(Real)                                                          \
  template void WriteLatticeRecord<Real>(textio::RecordSink&, const LatticeConstants<Real>&); \
  template void WriteAtomRecord<Real>(textio::RecordSink&, const AtomLine<Real>&);            \
  template void ReadLatticeRecord<Real>(textio::RecordSource&, LatticeConstants<Real>&);      \
  template bool ReadAtomRecord<Real>(textio::RecordSource&, AtomLine<Real>&);                 \
  template void WriteVoidRecord<Real>(textio::RecordSink&, std::string_view,                  \
                                      const Fractional<Real>&);                               \
  template bool ReadVoidRecord<Real>(textio::RecordSource&, std::string&, Fractional<Real>&);
CRYSTAL_FILE_INSTANCES(float)
CRYSTAL_FILE_INSTANCES(double)
#undef CRYSTAL_FILE_INSTANCES

}  // namespace crystal
