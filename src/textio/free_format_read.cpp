// Reading values in free format.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>

#include "textio/failure.hpp"
#include "textio/free_format.hpp"
#include "textio/records.hpp"

namespace textio {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// What ends an unquoted value on its record.
bool EndsValue(char c) { return IsBlank(c) || c == ',' || c == '/'; }

// One item of the value list: a value (repeated `repeat` times), `repeat`
// null values, the slash, or why no item could be read.
enum class ItemKind { Value, Null, Slash, EndOfInput, Malformed };

struct Item {
  ItemKind kind;
  std::int32_t repeat = 1;
};

// Splits the records of one read into items. The read begins with a fresh
// record; a record end separates values like a blank, so records without
// values are passed over.
class ItemScanner {
 public:
  explicit ItemScanner(RecordSource& source) : source_(source) {}

  Item Next();
  // The text of the last value item (without its quotes when quoted).
  std::string_view Value() const { return value_; }
  bool ValueQuoted() const { return quoted_; }

 private:
  bool NextRecord();
  bool AtRecordEnd() const { return pos_ >= record_.size(); }
  Item ScanRepeatAndValue();
  Item ScanQuoted(std::int32_t repeat);
  Item ScanUnquoted(std::int32_t repeat);
  // Digits directly followed by an asterisk, starting at the current position.
  bool RepeatCountAhead() const;

  RecordSource& source_;
  std::string record_;
  std::size_t pos_ = 0;
  bool haveRecord_ = false;
  // A comma was the last separator (or nothing has been read yet): a further
  // comma gives a null value.
  bool afterComma_ = true;
  std::string value_;
  bool quoted_ = false;
};

bool ItemScanner::NextRecord() {
  if (!source_.ReadRecord(record_)) return false;
  pos_ = 0;
  haveRecord_ = true;
  return true;
}

Item ItemScanner::Next() {
  for (;;) {
    if (!haveRecord_ || AtRecordEnd()) {
      if (!NextRecord()) return {ItemKind::EndOfInput};
      continue;
    }
    const char c = record_[pos_];
    if (IsBlank(c)) {
      ++pos_;
    } else if (c == ',') {
      ++pos_;
      if (afterComma_) return {ItemKind::Null};
      afterComma_ = true;
    } else if (c == '/') {
      return {ItemKind::Slash};
    } else {
      afterComma_ = false;
      return ScanRepeatAndValue();
    }
  }
}

bool ItemScanner::RepeatCountAhead() const {
  std::size_t p = pos_;
  while (p < record_.size() && IsDigit(record_[p])) ++p;
  return p > pos_ && p < record_.size() && record_[p] == '*';
}

Item ItemScanner::ScanRepeatAndValue() {
  std::int32_t repeat = 1;
  if (RepeatCountAhead()) {
    const char* first = record_.data() + pos_;
    const char* star = first;
    while (*star != '*') ++star;
    const auto [end, error] = std::from_chars(first, star, repeat);
    if (error != std::errc() || end != star || repeat < 1) return {ItemKind::Malformed};
    pos_ = static_cast<std::size_t>(star - record_.data()) + 1;
    // "r*" alone stands for r null values.
    if (AtRecordEnd() || EndsValue(record_[pos_])) return {ItemKind::Null, repeat};
    if (RepeatCountAhead()) return {ItemKind::Malformed};
  }
  if (record_[pos_] == '\'') return ScanQuoted(repeat);
  return ScanUnquoted(repeat);
}

// A quoted value ends at the next single quote that is not doubled; it may go
// on over record ends, which do not belong to it. A quote that ends a record
// closes the value.
Item ItemScanner::ScanQuoted(std::int32_t repeat) {
  value_.clear();
  quoted_ = true;
  ++pos_;
  for (;;) {
    if (AtRecordEnd()) {
      if (!NextRecord()) return {ItemKind::EndOfInput};
      continue;
    }
    const char c = record_[pos_++];
    if (c != '\'') {
      value_ += c;
    } else if (!AtRecordEnd() && record_[pos_] == '\'') {
      value_ += '\'';
      ++pos_;
    } else {
      break;
    }
  }
  if (!AtRecordEnd() && !EndsValue(record_[pos_])) return {ItemKind::Malformed};
  return {ItemKind::Value, repeat};
}

Item ItemScanner::ScanUnquoted(std::int32_t repeat) {
  const std::size_t start = pos_;
  while (!AtRecordEnd() && !EndsValue(record_[pos_])) ++pos_;
  value_.assign(record_, start, pos_ - start);
  quoted_ = false;
  return {ItemKind::Value, repeat};
}

// Parses an optional sign followed by decimal digits, within 32 bits.
bool ParseInteger(std::string_view text, std::int32_t& value) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  for (char c : text) {
    if (!IsDigit(c)) return false;
  }
  std::uint64_t magnitude = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (error != std::errc() || end != text.data() + text.size()) return false;
  const std::uint64_t limit =
      negative ? std::uint64_t{1} << 31 : static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
  if (magnitude > limit) return false;
  value = negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                   : static_cast<std::int32_t>(magnitude);
  return true;
}

// A real in decimal notation: sign, digits with an optional point, optional
// exponent with letter E, e, D or d. `normal` receives the form the standard
// conversion takes (no leading "+", exponent letter "e"); `belowOne` tells
// whether the value's magnitude is below 1, which separates an underflow
// from an overflow.
bool NormalizeReal(std::string_view text, std::string& normal, bool& belowOne) {
  normal.clear();
  std::size_t p = 0;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
    if (text[p] == '-') normal += '-';
    ++p;
  }
  long long leadingExponent = 0;  // decimal exponent of the first nonzero digit, plus one
  bool seenNonzero = false, seenPoint = false;
  int mantissaDigits = 0;
  for (; p < text.size(); ++p) {
    const char c = text[p];
    if (IsDigit(c)) {
      ++mantissaDigits;
      if (c != '0' && !seenNonzero) seenNonzero = true;
      if (!seenPoint && seenNonzero) ++leadingExponent;
      if (seenPoint && !seenNonzero) --leadingExponent;
    } else if (c == '.' && !seenPoint) {
      seenPoint = true;
    } else {
      break;
    }
    normal += c;
  }
  if (mantissaDigits == 0) return false;
  long long exponent = 0;
  if (p < text.size()) {
    if (text[p] != 'E' && text[p] != 'e' && text[p] != 'D' && text[p] != 'd') return false;
    normal += 'e';
    ++p;
    bool negativeExponent = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
      negativeExponent = text[p] == '-';
      normal += text[p++];
    }
    const std::size_t digitsStart = p;
    for (; p < text.size() && IsDigit(text[p]); ++p) {
      normal += text[p];
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (text[p] - '0');
    }
    if (p == digitsStart || p != text.size()) return false;
    if (negativeExponent) exponent = -exponent;
  }
  belowOne = !seenNonzero || leadingExponent + exponent <= 0;
  return true;
}

// Converts a real; a magnitude beyond the type's range is malformed, one
// below its smallest value reads as zero.
template <typename Real>
bool ParseReal(std::string_view text, std::string& normal, Real& value) {
  bool belowOne = false;
  if (!NormalizeReal(text, normal, belowOne)) return false;
  Real parsed{};
  const char* end = normal.data() + normal.size();
  const auto [stop, error] = std::from_chars(normal.data(), end, parsed);
  if (stop != end) return false;
  if (error == std::errc::result_out_of_range) {
    if (!belowOne) return false;
    parsed = normal[0] == '-' ? -Real{0} : Real{0};
  } else if (error != std::errc()) {
    return false;
  }
  value = parsed;
  return true;
}

// Gives the scanned value to one target; false when it does not suit it.
class TargetFiller {
 public:
  explicit TargetFiller(const ItemScanner& scanner) : scanner_(scanner) {}
  bool operator()(std::int32_t* target) {
    return !scanner_.ValueQuoted() && ParseInteger(scanner_.Value(), *target);
  }
  bool operator()(float* target) {
    return !scanner_.ValueQuoted() && ParseReal(scanner_.Value(), normal_, *target);
  }
  bool operator()(double* target) {
    return !scanner_.ValueQuoted() && ParseReal(scanner_.Value(), normal_, *target);
  }
  bool operator()(const TextTarget& target) {
    if (!scanner_.ValueQuoted()) return false;
    const std::string_view value = scanner_.Value();
    *target.text = LeftField(value, target.length);
    return true;
  }

 private:
  const ItemScanner& scanner_;
  std::string normal_;
};

ReadStatus Fail(ReadStatus status, const RecordSource& source, Handling handling) {
  const bool handled =
      handling == Handling::Both ||
      (status == ReadStatus::EndOfInput && handling == Handling::EndOfInput) ||
      (status == ReadStatus::Malformed && handling == Handling::Malformed);
  if (handled) return status;
  const char* kind = status == ReadStatus::EndOfInput ? "end of input" : "malformed value";
  throw Failure(std::string(kind) + " on " + source.SourceName());
}

}  // namespace

ReadStatus ReadFreeFormat(RecordSource& source, std::span<const ReadTarget> targets,
                          Handling handling) {
  // A read without targets still takes its record.
  if (targets.empty()) return WaitForEnter(source, handling);
  ItemScanner scanner(source);
  TargetFiller filler(scanner);
  std::size_t next = 0;
  while (next < targets.size()) {
    const Item item = scanner.Next();
    switch (item.kind) {
      case ItemKind::EndOfInput:
        return Fail(ReadStatus::EndOfInput, source, handling);
      case ItemKind::Malformed:
        return Fail(ReadStatus::Malformed, source, handling);
      case ItemKind::Slash:
        return ReadStatus::Success;
      case ItemKind::Null:
        next += static_cast<std::size_t>(item.repeat);
        break;
      case ItemKind::Value:
        for (std::int32_t i = 0; i < item.repeat && next < targets.size(); ++i, ++next) {
          if (!std::visit(filler, targets[next])) return Fail(ReadStatus::Malformed, source, handling);
        }
        break;
    }
  }
  return ReadStatus::Success;
}

ReadStatus ReadText(RecordSource& source, std::size_t length, std::string& text,
                    Handling handling) {
  std::string record;
  if (!source.ReadRecord(record)) return Fail(ReadStatus::EndOfInput, source, handling);
  text = LeftField(record, length);
  return ReadStatus::Success;
}

ReadStatus WaitForEnter(RecordSource& source, Handling handling) {
  std::string record;
  if (!source.ReadRecord(record)) return Fail(ReadStatus::EndOfInput, source, handling);
  return ReadStatus::Success;
}

}  // namespace textio
