/*
 * Tests Record, which builds one text record by appending fields from column 1 through chained
 * calls. Str() returns the record with trailing blank fields dropped. Text, justified text and
 * number fields keep their own columns. The tests also check copying and assignment, the free
 * text-field helpers, and writing records to a line sink.
 */
#include "textio/records.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.hpp"

namespace {

using textio::Record;

TEST(Record, FieldsFromColumnOne) {
  // One built record, a name for the trace, and the exact text Str() must return.
  struct Case {
    const char* name;
    Record record;
    std::string expected;
  };
  // A blank field is held back until a later field follows it. An empty text or a field of no
  // columns still counts as that later field, so Blanks(2) before it is kept and Blanks(3) after
  // it is dropped. The long row needs 130 + 10 + 100 + 1 = 241 columns. Clear drops everything
  // written so far.
  const std::vector<Case> cases = {
      {"blank fields at the end are dropped", Record().Blanks(3).Text("AB").Blanks(5), "   AB"},
      {"blanks of a text are kept", Record().Text("NA      "), "NA      "},
      {"short text right-justified", Record().RightJustifiedText("ABC", 5).Text("|"), "  ABC|"},
      {"padding of a last text field is kept", Record().RightJustifiedText("A", 3), "  A"},
      {"long text cut to its width", Record().RightJustifiedText("ABCDEFG", 5), "ABCDE"},
      {"number filling its field touches its neighbour",
       Record().Text("X").Fixed(-100.5, 13, 8), "X-100.50000000"},
      {"number too wide", Record().Integer(100, 2).Integer(7, 3), "**  7"},
      {"single with seven digits", Record().Fixed(0.1f, 12, 10), " .1000000000"},
      {"blanks between fields", Record().Integer(1, 2).Blanks(2).Integer(2, 2), " 1   2"},
      {"empty record", Record().Blanks(4), ""},
      {"an empty text ends the blank fields before it", Record().Blanks(2).Text("").Blanks(3), "  "},
      {"so does a field of no columns", Record().Blanks(2).Integer(5, 0).Fixed(1.0, -1, 2), "  "},
      {"left-justified text keeps its padding", Record().LeftJustifiedText("NA", 5), "NA   "},
      {"left-justified text cut to its width", Record().LeftJustifiedText("ABCDEFG", 5).Text("|"),
       "ABCDE|"},
      {"names in 8 columns: filling, cut and padded",
       Record().LeftJustifiedText("ABCDEFGH", 8).LeftJustifiedText("IJKLMNOPQ", 8)
           .LeftJustifiedText("RS", 8).Text("|"),
       "ABCDEFGHIJKLMNOPRS      |"},
      {"a record longer than its first room",
       Record().Blanks(130).Text("ABCDEFGHIJ").Integer(7, 100).Text("|"),
       std::string(130, ' ') + "ABCDEFGHIJ" + std::string(99, ' ') + "7|"},
      {"cleared, the record starts again at column 1",
       Record().Text("OLD TEXT").Blanks(3).Clear().Integer(1, 2), " 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.record.Str(), c.expected);
  }
}

// A copy writes into its own room: short and grown records, copied and
// assigned, both go on independently, the held-back blanks included.
TEST(Record, CopiesGoOnOnTheirOwn) {
  // The 200-blank case makes the pending blanks and the record far longer than in the 3-blank
  // case, so both sizes are copied.
  for (const std::size_t blanks : {std::size_t{3}, std::size_t{200}}) {
    SCOPED_TRACE(blanks);
    Record original;
    // The trailing blanks are not yet in the text. The copies must carry them and emit them once a
    // later field follows.
    original.Text("AB").Blanks(static_cast<int>(blanks));
    Record copy(original);
    Record assigned;
    // The assigned record first holds 300 characters, so assignment must replace longer content,
    // not append to it.
    assigned.Text(std::string(300, 'x'));
    assigned = original;
    original.Text("1");
    copy.Text("2");
    assigned.Text("3").Blanks(1).Text("4");
    const std::string gap(blanks, ' ');
    EXPECT_EQ(original.Str(), "AB" + gap + "1");
    EXPECT_EQ(copy.Str(), "AB" + gap + "2");
    EXPECT_EQ(assigned.Str(), "AB" + gap + "3 4");
    // Self-assignment must leave the record and its text unchanged.
    copy = copy;
    EXPECT_EQ(copy.Str(), "AB" + gap + "2");
  }
}

// LeftField pads on the right and RightJustifiedField pads on the left. Both keep the first width
// characters of a longer text, and both give an empty string for width 0.
TEST(TextField, LeftFieldPadsOnTheRightAndRightJustifiedOnTheLeft) {
  struct Case {
    std::string_view text;
    std::size_t width;
    std::string left, right;
  };
  const Case cases[] = {
      {"NA", 5, "NA   ", "   NA"},
      {"ABCDEFG", 5, "ABCDE", "ABCDE"},
      {"ABCDE", 5, "ABCDE", "ABCDE"},
      {" A ", 4, " A  ", "  A "},
      {"", 3, "   ", "   "},
      {"AB", 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.width));
    EXPECT_EQ(textio::LeftField(c.text, c.width), c.left);
    EXPECT_EQ(textio::RightJustifiedField(c.text, c.width), c.right);
  }
}

TEST(Record, WritesOneRecordAndEmptyRecords) {
  testing_support::LineSink sink;
  // The trailing Blanks(2) is dropped, so the sink gets " A". WriteEmptyRecords then adds two
  // empty lines.
  Record().Text(" A").Blanks(2).WriteTo(sink);
  textio::WriteEmptyRecords(sink, 2);
  EXPECT_EQ(sink.lines, (std::vector<std::string>{" A", "", ""}));
}

}  // namespace
