/*
 * Out-of-line members of Record (growing to the heap, copying, right-justified text) and the free
 * helpers that pad text into fields or write empty records.
 */
#include "textio/records.hpp"

#include <algorithm>
#include <cstring>

namespace textio {

void Record::Grow(std::size_t size) {
  // On the first growth the text so far moves from local_ into heap_; later growths find heap_
  // already in use.
  if (heap_.empty()) heap_.assign(local_, size_);
  // Room at least doubles: a 140-character need on 136 local columns gives 272.
  heap_.resize(std::max(size, 2 * room_), ' ');
  // The resize can move the buffer, so data_ is taken again afterwards.
  data_ = heap_.data();
  room_ = heap_.size();
}

void Record::CopyFrom(const Record& other) {
  if (other.size_ > room_) Grow(other.size_);
  std::memcpy(data_, other.data_, other.size_);
  size_ = other.size_;
  pendingBlanks_ = other.pendingBlanks_;
}

Record& Record::RightJustifiedText(std::string_view text, int width) {
  const std::size_t columns = Columns(width);
  char* field = StartField(columns);
  // A text longer than its field keeps only its first `columns` characters.
  const std::size_t shown = std::min(text.size(), columns);
  FillBlanks(field, columns - shown);
  if (shown > 0) std::memcpy(field + (columns - shown), text.data(), shown);
  return *this;
}

std::string LeftField(std::string_view text, std::size_t width) {
  std::string field(text.substr(0, width));
  field.resize(width, ' ');
  return field;
}

std::string RightJustifiedField(std::string_view text, std::size_t width) {
  if (text.size() >= width) return std::string(text.substr(0, width));
  std::string field(width - text.size(), ' ');
  field.append(text);
  return field;
}

void WriteEmptyRecords(RecordSink& sink, int count) {
  for (int i = 0; i < count; ++i) sink.WriteRecord("");
}

}  // namespace textio
