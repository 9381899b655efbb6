#pragma once
// Free-format (list-directed) reading and writing of values.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "textio/record_stream.hpp"

namespace textio {

enum class ReadStatus { Success, EndOfInput, Malformed };

// Which failures the caller handles; an unhandled one throws textio::Failure
// with a message naming the kind of failure and the stream:
// "end of input on keyboard", "malformed value on zetodata/NACL".
enum class Handling { None, EndOfInput, Malformed, Both };

// A text target: a quoted value, cut or blank-padded to `length` characters.
struct TextTarget {
  std::string* text;
  std::size_t length;
};
using ReadTarget = std::variant<std::int32_t*, float*, double*, TextTarget>;

// Reads values into the targets, from as many records as needed; the rest of
// the last record read is skipped. Blanks, tabs and commas separate values;
// null values and a slash leave targets unchanged; r*v repeats v, r* gives r
// null values. Targets filled before a failure keep their new values.
// Integers: optional sign and digits, within 32 bits. Reals: sign, digits,
// point and an exponent with letter E, e, D or d; a magnitude beyond the
// target's range is malformed, one below its smallest value reads as zero.
// Texts: quoted, a doubled quote standing for one; a quoted value may go on
// over record ends (a quote that ends a record closes it) and must be
// followed by a separator. Without targets one record is read and ignored.
ReadStatus ReadFreeFormat(RecordSource& source, std::span<const ReadTarget> targets,
                          Handling handling);
inline ReadStatus ReadFreeFormat(RecordSource& source, std::initializer_list<ReadTarget> targets,
                                 Handling handling) {
  return ReadFreeFormat(source, std::span<const ReadTarget>(targets.begin(), targets.size()),
                        handling);
}

// Reads the next record; its first `length` characters, blank-padded, go to
// `text`. The rest of the record is ignored.
ReadStatus ReadText(RecordSource& source, std::size_t length, std::string& text,
                    Handling handling);

// The ENTER wait: one record is read and ignored.
ReadStatus WaitForEnter(RecordSource& source, Handling handling);

// A value written in free format.
using FreeValue = std::variant<std::int32_t, float, double, std::string_view>;

// The records that free-format writing of `values` gives (each starting with
// one blank, at most 79 characters).
std::vector<std::string> FreeFormatRecords(std::span<const FreeValue> values);

void WriteFreeFormat(RecordSink& sink, std::span<const FreeValue> values);
inline void WriteFreeFormat(RecordSink& sink, std::initializer_list<FreeValue> values) {
  WriteFreeFormat(sink, std::span<const FreeValue>(values.begin(), values.size()));
}

}  // namespace textio
