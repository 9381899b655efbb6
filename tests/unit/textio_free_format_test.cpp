/*
 * Tests free-format reading and writing over in-memory records. `ReadFreeFormat` takes values
 * separated by blanks, tabs, commas or a slash, with repeat counts and quoted texts, from a
 * `LineSource` into typed targets in order, and returns a `ReadStatus`. Any target it does not
 * reach keeps its earlier value. `Handling` chooses which failures come back as a status; the
 * others are thrown as `textio::Failure`. Each read starts at a fresh record and drops whatever is
 * left on its last record. `ReadText` and `WaitForEnter` each take one record, and
 * `FreeFormatRecords` and `WriteFreeFormat` lay values out in records that read back to the same
 * values.
 */
#include "textio/free_format.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "test_support.hpp"
#include "textio/failure.hpp"

namespace {

using testing_support::LineSource;
using textio::Handling;
using textio::ReadStatus;

// Preset into every integer target, so a null value, a target never reached and a rejected value
// all show up as this unchanged number.
constexpr std::int32_t kUnset = -99;

// One table row: the input records, how many int32 targets to fill, the expected status and
// values, and how many records the source handed out.
struct IntegerReadCase {
  const char* name;
  std::vector<std::string> lines;
  std::size_t targets;
  ReadStatus status;
  std::vector<std::int32_t> expected;
  // Counts every record taken, empty ones included. In the first row the third target is filled
  // from record two, the trailing "4" is dropped, and record "5" is never taken, which gives 2.
  std::size_t recordsRead;
};

TEST(ReadFreeFormat, Integers) {
  const auto M = ReadStatus::Malformed;
  const auto E = ReadStatus::EndOfInput;
  const auto S = ReadStatus::Success;
  const std::int32_t u = kUnset;
  // In "2*5, ,7" with 4 targets, the repeat fills 5 and 5, the blank between the commas is a null,
  // and 7 fills the last. A slash ends the read and leaves the remaining targets at kUnset.
  const std::vector<IntegerReadCase> cases = {
      {"continues over records, skips the rest", {"1 2", "3 4", "5"}, 3, S, {1, 2, 3}, 2},
      {"rest of the record skipped", {"1 2 3 4 5"}, 2, S, {1, 2}, 1},
      {"repeat, blank and null between commas", {"2*5, ,7"}, 4, S, {5, 5, u, 7}, 1},
      {"comma with blanks around", {"1 , 2"}, 2, S, {1, 2}, 1},
      {"two commas", {"1,,2"}, 3, S, {1, u, 2}, 1},
      {"leading comma", {",5"}, 2, S, {u, 5}, 1},
      {"leading comma after blanks", {"  , 5"}, 2, S, {u, 5}, 1},
      {"tabs separate", {"1\t2"}, 2, S, {1, 2}, 1},
      {"value before slash taken", {"1/"}, 3, S, {1, u, u}, 1},
      {"slash after comma", {"1,/", "9"}, 2, S, {1, u}, 1},
      {"slash on a later record", {"1", " / 8"}, 3, S, {1, u, u}, 2},
      {"repeat of nulls", {"2*,3"}, 3, S, {u, u, 3}, 1},
      {"repeat of nulls at record end", {"2*", "4"}, 3, S, {u, u, 4}, 2},
      {"repeat longer than the targets", {"3*7"}, 2, S, {7, 7}, 1},
      {"empty and blank records passed over", {"", "   ", "7"}, 1, S, {7}, 3},
      {"signs and range", {"+12 -2147483648 2147483647"}, 3, S, {12, -2147483648, 2147483647}, 1},
      {"decimal point", {"1.0"}, 1, M, {u}, 1},
      {"letters", {"12a"}, 1, M, {u}, 1},
      {"beyond 32 bits", {"2147483648"}, 1, M, {u}, 1},
      {"sign alone", {"-"}, 1, M, {u}, 1},
      {"quoted", {"'1'"}, 1, M, {u}, 1},
      {"repeat count zero", {"0*5"}, 1, M, {u}, 1},
      {"second repeat count", {"2*3*5"}, 1, M, {u}, 1},
      {"filled targets kept on malformed", {"4 x 6"}, 3, M, {4, u, u}, 1},
      {"input ends", {"1"}, 2, E, {1, u}, 1},
      {"no input", {}, 1, E, {u}, 0},
      {"only empty records", {"", ""}, 1, E, {u}, 2},
  };
  // Each case gets a fresh source and fresh targets, so no record or value carries over from the
  // previous row.
  for (const IntegerReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    LineSource source(c.lines);
    std::vector<std::int32_t> values(c.targets, kUnset);
    std::vector<textio::ReadTarget> targets;
    // Each ReadTarget holds a pointer into values, and values outlives the read below.
    for (std::int32_t& v : values) targets.emplace_back(&v);
    // With Handling::Both, malformed values and end of input both come back as a status; the
    // thrown-failure test shows that other settings throw instead.
    EXPECT_EQ(textio::ReadFreeFormat(source, targets, Handling::Both), c.status);
    EXPECT_EQ(values, c.expected);
    EXPECT_EQ(source.RecordsRead(), c.recordsRead);
  }
}

// One integer, one real and one text of 8 characters from hostile records.
TEST(ReadFreeFormat, HostileRecords) {
  // Each row reads an int32, a double and an 8-character text in that order, and expects the
  // targets filled before a failure to keep their values.
  const auto M = ReadStatus::Malformed;
  const auto E = ReadStatus::EndOfInput;
  const auto S = ReadStatus::Success;
  // Runs of 100000 digits check that overlong integers, reals and exponents give Malformed. The
  // exception is a huge negative exponent, which underflows to 0 and succeeds.
  const std::string digits(100000, '7');
  const std::string longText = "'" + std::string(100000, 'q') + "'";
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    ReadStatus status;
    std::int32_t integer;
    double real;
    std::string text;
  };
  // Preset into the text target so an untouched target is visible. A text that is read is always
  // blank-padded or cut to 8 characters.
  const std::string unset = "unset";
  // "2147483647*1" puts 1 into the integer and the real, then fails at the text target, which does
  // not accept an unquoted value. "2147483647*" nulls all three targets and succeeds.
  const std::vector<Case> cases = {
      {"sound record", {"1 2.5 'ab'"}, S, 1, 2.5, "ab      "},
      {"endless integer", {digits + " 1 'a'"}, M, kUnset, -7, unset},
      {"endless real", {"1 " + digits + " 'a'"}, M, 1, -7, unset},
      {"endless exponent", {"1 1e" + digits + " 'a'"}, M, 1, -7, unset},
      {"endless negative exponent underflows", {"1 1e-" + digits + " 'a'"}, S, 1, 0, "a       "},
      {"NaN", {"1 NaN 'a'"}, M, 1, -7, unset},
      {"infinity", {"1 Infinity 'a'"}, M, 1, -7, unset},
      {"negative infinity", {"1 -inf 'a'"}, M, 1, -7, unset},
      {"hexadecimal", {"1 0x1p3 'a'"}, M, 1, -7, unset},
      {"double sign", {"--1"}, M, kUnset, -7, unset},
      {"embedded NUL", {std::string("1\0 2 'a'", 8)}, M, kUnset, -7, unset},
      {"control characters", {"1 2 '\x01\x7f'"}, S, 1, 2, "\x01\x7f      "},
      {"repeat count beyond 32 bits", {"4294967297*1"}, M, kUnset, -7, unset},
      {"negative repeat count", {"-1*1"}, M, kUnset, -7, unset},
      {"largest repeat of nulls", {"2147483647*"}, S, kUnset, -7, unset},
      {"largest repeat of a value", {"2147483647*1"}, M, 1, 1, unset},
      {"overlong text is cut", {"1 2 " + longText}, S, 1, 2, "qqqqqqqq"},
      {"text never closed", {"1 2 'open", "more"}, E, 1, 2, unset},
      {"truncated record", {"1"}, E, 1, -7, unset},
      {"missing record", {}, E, kUnset, -7, unset},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineSource source(c.lines);
    std::int32_t integer = kUnset;
    // The real is preset to -7 for the same reason as kUnset.
    double real = -7;
    std::string text = unset;
    // Targets are given as a braced list that mixes int32 and double pointers with a TextTarget of
    // length 8.
    EXPECT_EQ(textio::ReadFreeFormat(source, {&integer, &real, textio::TextTarget{&text, 8}},
                                     Handling::Both),
              c.status);
    EXPECT_EQ(integer, c.integer);
    EXPECT_EQ(real, c.real);
    EXPECT_EQ(text, c.text);
  }
}

TEST(ReadFreeFormat, NextReadStartsAtTheNextRecord) {
  LineSource source({"1 2 9", "3"});
  std::int32_t a = 0, b = 0, c = 0;
  // Reads 1 and 2 and drops the 9, so the next call begins at record "3".
  textio::ReadFreeFormat(source, {&a, &b}, Handling::None);
  textio::ReadFreeFormat(source, {&c}, Handling::None);
  EXPECT_EQ(c, 3);
}

TEST(ReadFreeFormat, Reals) {
  struct Case {
    const char* text;
    bool ok;
    double expected;
  };
  // The letters D and d are accepted as the exponent mark. "1e-400" underflows to 0 and succeeds,
  // while "1e400" overflows and is Malformed. inf, nan and hexadecimal forms are Malformed.
  const std::vector<Case> doubles = {
      {"1.5", true, 1.5},      {"-.5", true, -0.5},     {"+2.", true, 2.0},
      {"5", true, 5.0},        {"1e3", true, 1000.0},   {"1.5E+2", true, 150.0},
      {"1D3", true, 1000.0},   {"2.5d-1", true, 0.25},  {"1e-400", true, 0.0},
      {"1e400", false, 0},     {"1.2.3", false, 0},     {"e5", false, 0},
      {"1e", false, 0},        {".", false, 0},         {"inf", false, 0},
      {"nan", false, 0},       {"0x10", false, 0},      {"1e5x", false, 0},
      {"1,5", true, 1.0},  // the comma separates
  };
  for (const Case& c : doubles) {
    SCOPED_TRACE(c.text);
    LineSource source({c.text});
    double value = -7.0;
    const ReadStatus status = textio::ReadFreeFormat(source, {&value}, Handling::Both);
    EXPECT_EQ(status, c.ok ? ReadStatus::Success : ReadStatus::Malformed);
    // On failure the target must still hold -7, so a rejected real is never stored.
    EXPECT_EQ(value, c.ok ? c.expected : -7.0);
  }
  // Float targets take the nearest float. 3.5e38 and 1e39 lie beyond the float range and are
  // Malformed, while 1e-50 underflows to 0.
  const std::vector<Case> singles = {
      {"0.1", true, static_cast<double>(0.1f)},
      {"1e38", true, static_cast<double>(1e38f)},
      {"1e-50", true, 0.0},
      {"3.5e38", false, 0},
      {"1e39", false, 0},
  };
  for (const Case& c : singles) {
    SCOPED_TRACE(c.text);
    LineSource source({c.text});
    float value = -7.0f;
    const ReadStatus status = textio::ReadFreeFormat(source, {&value}, Handling::Both);
    EXPECT_EQ(status, c.ok ? ReadStatus::Success : ReadStatus::Malformed);
    EXPECT_EQ(static_cast<double>(value), c.ok ? c.expected : -7.0);
  }
}

TEST(ReadFreeFormat, Texts) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    ReadStatus status;
    std::string first;
    std::string second;
  };
  const std::string unset = "unset";
  // A doubled quote inside quotes stands for one quote. A text may run on past a record end.
  // Characters directly after a closing quote make the value Malformed.
  const std::vector<Case> cases = {
      {"doubled quote", {"'O''H'/"}, ReadStatus::Success, "O'H     ", unset},
      {"cut to the length", {"'ABCDEFGHIJ' 'X'"}, ReadStatus::Success, "ABCDEFGH", "X       "},
      {"separators inside quotes", {"'a, /b' /"}, ReadStatus::Success, "a, /b   ", unset},
      {"continues over the record end", {"'AB", "CD' 'E'"}, ReadStatus::Success, "ABCD    ",
       "E       "},
      {"quote ending a record closes", {"'AB'", "'CD'"}, ReadStatus::Success, "AB      ",
       "CD      "},
      {"repeated", {"2*'X'"}, ReadStatus::Success, "X       ", "X       "},
      {"null keeps the text", {", 'Y'"}, ReadStatus::Success, unset, "Y       "},
      {"unquoted", {"O1"}, ReadStatus::Malformed, unset, unset},
      {"text after the closing quote", {"'AB'C"}, ReadStatus::Malformed, unset, unset},
      {"input ends inside the quotes", {"'AB"}, ReadStatus::EndOfInput, unset, unset},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineSource source(c.lines);
    std::string first = unset, second = unset;
    const ReadStatus status = textio::ReadFreeFormat(
        source, {textio::TextTarget{&first, 8}, textio::TextTarget{&second, 8}}, Handling::Both);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(second, c.second);
  }
}

TEST(ReadFreeFormat, MixedTargets) {
  // The four values span two records, and the targets are filled strictly left to right.
  LineSource source({"'NA' 11", " 0.5 .25"});
  std::string name;
  std::int32_t number = 0;
  double x = 0;
  float y = 0;
  ASSERT_EQ(textio::ReadFreeFormat(source, {textio::TextTarget{&name, 8}, &number, &x, &y},
                                   Handling::None),
            ReadStatus::Success);
  EXPECT_EQ(name, "NA      ");
  EXPECT_EQ(number, 11);
  EXPECT_EQ(x, 0.5);
  EXPECT_EQ(y, 0.25f);
}

TEST(ReadFreeFormat, UnhandledFailuresThrowNamingKindAndStream) {
  struct Case {
    std::vector<std::string> lines;
    Handling handling;
    std::string message;
  };
  // The message is "<kind> on <stream name>". Handling::Malformed still throws on end of input,
  // and Handling::EndOfInput still throws on a malformed value.
  const std::vector<Case> cases = {
      {{}, Handling::None, "end of input on keyboard"},
      {{}, Handling::Malformed, "end of input on keyboard"},
      {{"x"}, Handling::None, "malformed value on keyboard"},
      {{"x"}, Handling::EndOfInput, "malformed value on keyboard"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // The second argument names the stream used in the failure message.
    LineSource source(c.lines, "keyboard");
    std::int32_t value = 0;
    try {
      textio::ReadFreeFormat(source, {&value}, c.handling);
      // Reached only if the call returned instead of throwing.
      ADD_FAILURE() << "no failure thrown";
    } catch (const textio::Failure& failure) {
      EXPECT_EQ(std::string(failure.what()), c.message);
    }
  }
  LineSource file({}, "zetodata/NACL");
  std::string text;
  // `ReadText` throws here because the end of input is not handled, while `WaitForEnter` with
  // Handling::EndOfInput returns the status.
  EXPECT_THROW(textio::ReadText(file, 8, text, Handling::None), textio::Failure);
  EXPECT_EQ(textio::WaitForEnter(file, Handling::EndOfInput), ReadStatus::EndOfInput);
}

TEST(ReadText, FirstCharactersOfTheNextRecordPadded) {
  // `ReadText` copies a record's characters without parsing quotes or separators. It cuts them or
  // pads them with blanks to 8, turns an empty record into 8 blanks, and leaves the text unchanged
  // at the end of input.
  LineSource source({"NACL", "ABCDEFGHIJ", "", "'Q' 1"});
  const std::vector<std::string> expected = {"NACL    ", "ABCDEFGH", "        ", "'Q' 1   "};
  for (const std::string& want : expected) {
    std::string text = "unset";
    EXPECT_EQ(textio::ReadText(source, 8, text, Handling::None), ReadStatus::Success);
    EXPECT_EQ(text, want);
  }
  std::string text = "unset";
  EXPECT_EQ(textio::ReadText(source, 8, text, Handling::EndOfInput), ReadStatus::EndOfInput);
  EXPECT_EQ(text, "unset");
}

TEST(WaitForEnter, TakesOneRecordWhateverItHolds) {
  // The whole record "5 6" is taken without parsing, so the next read gets 7.
  LineSource source({"5 6", "7"});
  EXPECT_EQ(textio::WaitForEnter(source, Handling::None), ReadStatus::Success);
  std::int32_t value = 0;
  textio::ReadFreeFormat(source, {&value}, Handling::None);
  EXPECT_EQ(value, 7);
}

TEST(FreeFormatRecords, Layout) {
  using V = textio::FreeValue;
  struct Case {
    const char* name;
    std::vector<V> values;
    std::vector<std::string> expected;
  };
  // A double field is 24 columns with 15 decimals and a single field 15 columns with 6 decimals.
  // Each number is preceded by one blank, so three doubles make 75 columns and four singles make
  // 64.
  const std::string d1 = "       1.000000000000000";
  const std::string s1 = "       1.000000";
  const std::string text60(60, 't');
  const std::vector<Case> cases = {
      {"one integer", {V{std::int32_t{18}}}, {"          18"}},
      {"six doubles in two records of 75",
       std::vector<V>(6, V{1.0}),
       {" " + d1 + " " + d1 + " " + d1, " " + d1 + " " + d1 + " " + d1}},
      {"six singles in records of 64 and 32",
       std::vector<V>(6, V{1.0f}),
       {" " + s1 + " " + s1 + " " + s1 + " " + s1, " " + s1 + " " + s1}},
      {"texts join their neighbours",
       {V{std::int32_t{5}}, V{std::string_view("AB  ")}, V{std::int32_t{7}}},
       {"           5AB            7"}},
      {"a long text fills the record to 80 and goes on",
       {V{1.0}, V{std::string_view(text60)}},
       {" " + d1 + text60.substr(0, 55), " " + text60.substr(55)}},
      {"nothing", {}, {" "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(textio::FreeFormatRecords(c.values), c.expected);
  }
}

TEST(FreeFormat, WrittenValuesReadBack) {
  testing_support::LineSink sink;
  // The six values are written by `WriteFreeFormat` and then read back through the same records.
  textio::WriteFreeFormat(sink, {std::int32_t{-3}, 5.43, 1.0 / 3.0, 0.1f, 1e7f, 1e-300});
  LineSource source(sink.lines);
  std::int32_t i = 0;
  double a = 0, b = 0, e = 0;
  float c = 0, d = 0;
  ASSERT_EQ(textio::ReadFreeFormat(source, {&i, &a, &b, &c, &d, &e}, Handling::None),
            ReadStatus::Success);
  EXPECT_EQ(i, -3);
  EXPECT_EQ(a, 5.43);
  // 1/3 and 1e-300 are compared within a few units in the last place, while the other values must
  // come back exactly.
  EXPECT_DOUBLE_EQ(b, 1.0 / 3.0);
  EXPECT_EQ(c, 0.1f);
  EXPECT_EQ(d, 1e7f);
  EXPECT_DOUBLE_EQ(e, 1e-300);
}

}  // namespace
