#pragma once
// Fixed-width records: a record is built field by field from column 1 and
// then written as one line. Numbers are right-justified in their fields (see
// number_layout.hpp); a number that exactly fills its field touches its left
// neighbour. Blank fields at the end of a record are not written, blanks
// inside a text are.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "textio/blank_fill.hpp"
#include "textio/number_layout.hpp"
#include "textio/record_stream.hpp"

namespace textio {

class Record {
 public:
  Record() = default;
  Record(const Record& other) { CopyFrom(other); }
  Record& operator=(const Record& other) {
    if (this != &other) CopyFrom(other);
    return *this;
  }
  // Empty again, keeping its room: a listing builds its rows in one record.
  Record& Clear() {
    size_ = 0;
    pendingBlanks_ = 0;
    return *this;
  }
  Record& Blanks(int count) {
    pendingBlanks_ += static_cast<std::size_t>(std::max(count, 0));
    return *this;
  }
  // The whole text, trailing blanks included.
  Record& Text(std::string_view text) {
    char* field = StartField(text.size());
    if (!text.empty()) std::memcpy(field, text.data(), text.size());
    return *this;
  }
  // LeftField(text, width), its trailing blanks included. The names in the
  // listings fill their 8 columns, which then take one 8-byte move.
  Record& LeftJustifiedText(std::string_view text, int width) {
    const std::size_t columns = Columns(width);
    char* field = StartField(columns);
    if (columns == 8 && text.size() >= 8) {
      std::memcpy(field, text.data(), 8);
      return *this;
    }
    const std::size_t shown = std::min(text.size(), columns);
    if (shown > 0) std::memcpy(field, text.data(), shown);
    FillBlanks(field + shown, columns - shown);
    return *this;
  }
  // RightJustifiedField(text, width).
  Record& RightJustifiedText(std::string_view text, int width);
  Record& Integer(std::int64_t value, int width) {
    WriteInteger(StartField(Columns(width)), value, width);
    return *this;
  }
  Record& Fixed(double value, int width, int decimals) {
    WriteFixed(StartField(Columns(width)), value, width, decimals);
    return *this;
  }
  Record& Fixed(float value, int width, int decimals) {
    WriteFixed(StartField(Columns(width)), value, width, decimals);
    return *this;
  }

  // The record as written: trailing blank fields dropped.
  std::string Str() const { return std::string(Written()); }
  void WriteTo(RecordSink& sink) const { sink.WriteRecord(Written()); }

 private:
  // Room for a full listing line in the record itself, so that building a
  // record allocates nothing; a longer one moves to the heap.
  static constexpr std::size_t kLocalRoom = 136;

  static std::size_t Columns(int width) { return static_cast<std::size_t>(std::max(width, 0)); }
  std::string_view Written() const { return {data_, size_}; }
  // Writes the blank fields held back and takes the next `width` columns
  // for a field; returns its first column. Blank fields wait for a field
  // after them, so that blanks at the end of a record are never written.
  char* StartField(std::size_t width) {
    const std::size_t start = size_ + pendingBlanks_;
    if (start + width > room_) [[unlikely]] Grow(start + width);
    FillBlanks(data_ + size_, pendingBlanks_);
    pendingBlanks_ = 0;
    size_ = start + width;
    return data_ + start;
  }
  // At least `size` characters of room.
  void Grow(std::size_t size);
  // The text of `other`; the room stays this record's own.
  void CopyFrom(const Record& other);

  // The record's text is the first size_ characters of data_, which is
  // local_ or, once the record has outgrown that, heap_; the rest of its
  // room_ characters are room, never read before they are written.
  char local_[kLocalRoom];
  std::string heap_;
  char* data_ = local_;
  std::size_t room_ = kLocalRoom;
  std::size_t size_ = 0;
  std::size_t pendingBlanks_ = 0;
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
