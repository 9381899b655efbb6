#pragma once
// Fixed-width records: a record is built field by field from column 1 and
// then written as one line. Numbers are right-justified in their fields (see
// number_layout.hpp); a number that exactly fills its field touches its left
// neighbour. Blank fields at the end of a record are not written, blanks
// inside a text are.
#include <cstdint>
#include <string>
#include <string_view>

#include "textio/record_stream.hpp"

namespace textio {

class Record {
 public:
  // Room for a full listing line at once, so that building it does not
  // reallocate field by field.
  Record() { text_.reserve(136); }
  // Empty again, keeping its room: a listing builds its rows in one record.
  Record& Clear() {
    text_.clear();
    pendingBlanks_ = 0;
    return *this;
  }
  Record& Blanks(int count);
  // The whole text, trailing blanks included.
  Record& Text(std::string_view text);
  // RightJustifiedField(text, width).
  Record& RightJustifiedText(std::string_view text, int width);
  Record& Integer(std::int64_t value, int width);
  Record& Fixed(double value, int width, int decimals);
  Record& Fixed(float value, int width, int decimals);

  // The record as written: trailing blank fields dropped.
  std::string Str() const;
  void WriteTo(RecordSink& sink) const { sink.WriteRecord(text_); }

 private:
  // Appends a field (after `leadingBlanks` blanks that belong to it).
  void Append(std::string_view field, std::size_t leadingBlanks = 0);
  // Writes the blank fields held back; the text to append the next field to.
  std::string& StartField();

  std::string text_;
  int pendingBlanks_ = 0;
};

// A text field of `width` columns, left-justified: the text padded with
// blanks on the right when shorter, its first `width` characters when longer.
// The names, titles and captions of every file and listing take this form.
std::string LeftField(std::string_view text, std::size_t width);

// A text field of `width` columns, right-justified: blanks before a shorter
// text, its first `width` characters when longer.
std::string RightJustifiedField(std::string_view text, std::size_t width);

// Writes an empty record `count` times.
void WriteEmptyRecords(RecordSink& sink, int count);

}  // namespace textio
