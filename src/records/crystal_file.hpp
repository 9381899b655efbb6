#pragma once
// The records of the crystal file ("zetodata\") and of the void file
// ("zetovoid\"), as the atom and void programs write and read them. Doubles
// and singles give different digits; the writers are generic over the real
// type. The readers take what either program wrote; none of them handles an
// end of file or a malformed number (textio::Failure), except the void-file
// reader at a name record.
#include <cstdint>
#include <string>
#include <string_view>

#include "geometry/metric.hpp"
#include "geometry/structure.hpp"
#include "geometry/vec.hpp"
#include "textio/record_stream.hpp"

namespace crystal {

inline constexpr std::size_t kTitleLength = 50;
inline constexpr std::size_t kNameLength = 8;

// Crystal file.
void WriteTitleRecord(textio::RecordSink& file, std::string_view title);      // 50 characters
void WriteSpaceGroupRecord(textio::RecordSink& file, std::string_view name);  // 8 characters
// a, b, c, alpha, beta, gamma in free format: doubles give two records of 75
// characters, singles one of 64 and one of 32.
template <typename Real>
void WriteLatticeRecord(textio::RecordSink& file, const LatticeConstants<Real>& lattice);
// The symbol record (8 characters) and the numbers record: label and
// multiplicity in width 4, x, y, z in 13.8 as typed, the radius in 8.3.
template <typename Real>
void WriteAtomRecord(textio::RecordSink& file, const AtomLine<Real>& line);
void WriteEndRecord(textio::RecordSink& file);  // "END"
// The plane-type answer as typed, in width 3 (a number that names no plane
// type too: the reader passes over it).
void WritePlaneTypeRecord(textio::RecordSink& file, std::int32_t answer);
// The void program's end of the atom list: "END", then " 0" (width 2).
void WriteVoidProgramEndRecords(textio::RecordSink& file);

std::string ReadTitleRecord(textio::RecordSource& file);
template <typename Real>
void ReadLatticeRecord(textio::RecordSource& file, LatticeConstants<Real>& lattice);
// False when the symbol record is "END", "end" or "End" followed only by blanks.
template <typename Real>
bool ReadAtomRecord(textio::RecordSource& file, AtomLine<Real>& line);
// The number as written; the structure input converts it to a plane type.
std::int32_t ReadPlaneTypeRecord(textio::RecordSource& file);

// True for the symbols that end the atom list of a crystal file.
bool IsEndSymbol(std::string_view symbol);

// Void file: a name record and a position record (x, y, z in 13.8).
template <typename Real>
void WriteVoidRecord(textio::RecordSink& file, std::string_view name,
                     const Fractional<Real>& position);
// The name record of a vertex type: "void" and the type number in width 2.
void WriteVertexTypeVoidRecord(textio::RecordSink& file, int type,
                               const Fractional<double>& position);
// False at the end of the file before a name record; the position record is
// read without handling.
template <typename Real>
bool ReadVoidRecord(textio::RecordSource& file, std::string& name, Fractional<Real>& position);

}  // namespace crystal
