#include "textio/records.hpp"

#include <algorithm>

#include "textio/number_layout.hpp"

namespace textio {

Record& Record::Blanks(int count) {
  pendingBlanks_ += std::max(count, 0);
  return *this;
}

// Blank fields are held back until something follows them, so that blanks at
// the end of a record are never written.
std::string& Record::StartField() {
  text_.append(static_cast<std::size_t>(pendingBlanks_), ' ');
  pendingBlanks_ = 0;
  return text_;
}

void Record::Append(std::string_view field, std::size_t leadingBlanks) {
  StartField();
  text_.append(leadingBlanks, ' ');
  text_.append(field);
}

Record& Record::Text(std::string_view text) {
  Append(text);
  return *this;
}

Record& Record::RightJustifiedText(std::string_view text, int width) {
  Append(RightJustifiedField(text, static_cast<std::size_t>(std::max(width, 0))));
  return *this;
}

Record& Record::Integer(std::int64_t value, int width) {
  AppendInteger(StartField(), value, width);
  return *this;
}

Record& Record::Fixed(double value, int width, int decimals) {
  AppendFixed(StartField(), value, width, decimals);
  return *this;
}

Record& Record::Fixed(float value, int width, int decimals) {
  AppendFixed(StartField(), value, width, decimals);
  return *this;
}

std::string Record::Str() const { return text_; }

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
