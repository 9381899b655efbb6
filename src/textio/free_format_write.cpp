// Writing values in free format.
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "textio/free_format.hpp"
#include "textio/number_layout.hpp"

namespace textio {
namespace {

// A record holds at most this many characters, its leading blank included;
// a text that is split fills its record up to one character more.
constexpr std::size_t kRecordLength = 79;
constexpr std::size_t kSplitRecordLength = 80;

class FreeFormatLayout {
 public:
  void Add(std::int32_t value) { AddNumber(FormatFreeInteger(value)); }
  void Add(float value) { AddNumber(FormatFree(value)); }
  void Add(double value) { AddNumber(FormatFree(value)); }
  void Add(std::string_view text);
  std::vector<std::string> Finish();

 private:
  void StartRecord();
  void AddNumber(const std::string& number);

  std::vector<std::string> records_;
  std::string current_ = " ";
  bool afterNumber_ = false;
};

void FreeFormatLayout::StartRecord() {
  records_.push_back(std::move(current_));
  current_ = " ";
  afterNumber_ = false;
}

void FreeFormatLayout::AddNumber(const std::string& number) {
  std::size_t separator = afterNumber_ ? 1 : 0;
  if (current_.size() + separator + number.size() > kRecordLength) {
    StartRecord();
    separator = 0;
  }
  current_.append(separator, ' ');
  current_ += number;
  afterNumber_ = true;
}

// A text follows its predecessor directly; one too long for the rest of the
// record fills it and goes on in the next record.
void FreeFormatLayout::Add(std::string_view text) {
  afterNumber_ = false;
  while (current_.size() + text.size() > kRecordLength) {
    if (current_.size() >= kSplitRecordLength) {
      StartRecord();
      continue;
    }
    const std::size_t part = kSplitRecordLength - current_.size();
    current_.append(text.substr(0, part));
    text.remove_prefix(part);
    if (text.empty()) return;
    StartRecord();
  }
  current_.append(text);
}

std::vector<std::string> FreeFormatLayout::Finish() {
  records_.push_back(std::move(current_));
  return std::move(records_);
}

}  // namespace

std::vector<std::string> FreeFormatRecords(std::span<const FreeValue> values) {
  FreeFormatLayout layout;
  for (const FreeValue& value : values) {
    std::visit([&layout](const auto& item) { layout.Add(item); }, value);
  }
  return layout.Finish();
}

void WriteFreeFormat(RecordSink& sink, std::span<const FreeValue> values) {
  for (const std::string& record : FreeFormatRecords(values)) sink.WriteRecord(record);
}

}  // namespace textio
