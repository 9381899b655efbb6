// The structure input of the atom program, in keyboard and file mode, with
// real crystal and void files in a working directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "atoms/structure_input.hpp"
#include "platform/file_system.hpp"
#include "test_support.hpp"
#include "textio/failure.hpp"

namespace {

using crystal::Flow;
using crystal::StopKind;
using testing_support::LineSink;

// Keyboard lines; a line "\x1a" (Ctrl+Z) is an end of input that does not
// persist: the next read takes the next line.
class Keyboard : public textio::RecordSource {
 public:
  // Takes the lines a test types, in order.
  explicit Keyboard(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  // Returns false both when the lines run out and on a kEnd line, but a kEnd line still uses up
  // its slot, so the next read continues after it.
  bool ReadRecord(std::string& record) override {
    if (next_ >= lines_.size()) return false;
    record = lines_[next_++];
    return record != kEnd;
  }
  std::string SourceName() const override { return "keyboard"; }
  static constexpr const char* kEnd = "\x1a";

 private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
};

// The width must be at least text.size(); the text is padded on the right.
std::string Padded(const std::string& text, std::size_t width) {
  return text + std::string(width - text.size(), ' ');
}

// Pads on the left, for right-aligned numeric fields.
std::string Right(const std::string& text, std::size_t width) {
  return std::string(width - text.size(), ' ') + text;
}

// Each step's Flow defaults to Next, so a step that never ran reads as Next in the expectations.
struct PassResult {
  Flow title = Flow::Next, group = Flow::Next, lattice = Flow::Next, plane = Flow::Next;
  atoms::AtomInputStop stop;
  crystal::PlaneType planeType = crystal::PlaneType::Hoppe;  // a type no case reads
  LineSink screen, listing;
  crystal::AsymmetricUnit<double> unit;
  crystal::CellAtomList<double> cell;
};

class StructureInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Four images of a point: F centring without further operations.
    dir_.WriteRecords("rggen/fcentred", {"F centred", "1", "0", "F"});
  }

  // The five input steps as the driver calls them, up to the first that
  // does not go on.
  PassResult RunPass(bool keyin, std::vector<std::string> typed) {
    // Each call opens the same nacl files, so a file-mode pass reads what an earlier keyboard pass
    // wrote.
    PassResult r;
    Keyboard keyboard(std::move(typed));
    platform::TextFile crystalFile, voidFile;
    // The files are opened with a backslash prefix, but the tests read them back as zetodata/nacl
    // and zetovoid/nacl.
    crystalFile.Open(files_, "zetodata\\", "nacl");
    voidFile.Open(files_, "zetovoid\\", "nacl");
    // keyin true makes the steps read the keyboard and write the crystal file; false makes them
    // read the crystal file instead.
    const atoms::StructureInputIo io{keyboard,  r.screen, r.listing, crystalFile,
                                     voidFile, keyin,    files_};
    std::string title;
    crystal::SymmetryBlock<double> group;
    crystal::LatticeConstants<double> lattice;
    crystal::MetricBlock<double> metric;
    // Each result is stored before the early return, so a test can see which step stopped the
    // pass.
    if ((r.title = atoms::ReadTitle(io, title)) != Flow::Next) return r;
    if ((r.group = atoms::ReadStructureSpaceGroup(io, group)) != Flow::Next) return r;
    if ((r.lattice = atoms::ReadLatticeConstants(io, lattice, metric)) != Flow::Next) return r;
    // The atom step reports through a stop record rather than a Flow, and the plane type is asked
    // only if that record has no stop.
    r.stop = atoms::ReadAtomRecords(io, group, metric, r.unit, r.cell);
    if (r.stop.kind != StopKind::None) return r;
    r.plane = atoms::ReadPlaneType(io, r.planeType);
    return r;
  }

  std::vector<std::string> CrystalFile() const { return dir_.ReadRecords("zetodata/nacl"); }
  std::vector<std::string> VoidFile() const { return dir_.ReadRecords("zetovoid/nacl"); }

  testing_support::WorkDir dir_;
  platform::DiskFiles files_{dir_.Path().string()};
};

// Every listing line checked below is indented by these ten spaces.
const std::string kTen(10, ' ');

TEST_F(StructureInputTest, KeyboardPassWritesTheCrystalFileAndReadsBackAlike) {
  // "fcentred" names the generator file written in SetUp. The kEnd line closes the atom list, and
  // the two lines after it answer the plane-type question.
  const PassResult typed = RunPass(true, {
                                             "Rock salt",
                                             "fcentred",
                                             "5.64 5.64 5.64 90 90 90",
                                             "'Cl' 1 4 0 0 0 1.81",
                                             "'Na' 0 4 -0.25 0 0 1.0",
                                             "Na 0 4 0 0 0 1",  // no quotes: dropped
                                             "'Cl2' 2 4 .5 .5 .5 1.81",
                                             Keyboard::kEnd,
                                             "7",
                                             "1",
                                         });
  ASSERT_EQ(typed.stop.kind, StopKind::None);
  EXPECT_EQ(typed.plane, Flow::Next);
  EXPECT_EQ(typed.planeType, crystal::PlaneType::Radical);
  // Only Cl and Cl2 count as atoms: Na, whose second field is 0, goes to the void file instead.
  // With four centring images, 2 atoms give 8 cell atoms.
  EXPECT_EQ(typed.unit.nat, 2);
  EXPECT_EQ(typed.cell.ncell, 8);
  EXPECT_EQ(typed.unit.symb[1], "Cl2     ");
  // The stored radius is relative to the lattice constant a: 1.81 / 5.64.
  EXPECT_DOUBLE_EQ(typed.unit.ra[0], 1.81 / 5.64);

  // Each lattice record holds three fields of width 24 with 15 decimals, each preceded by a blank.
  const std::string lattice1 = " " + Right("5.640000000000000", 24) + " " +
                               Right("5.640000000000000", 24) + " " +
                               Right("5.640000000000000", 24);
  const std::string lattice2 = " " + Right("90.000000000000000", 24) + " " +
                               Right("90.000000000000000", 24) + " " +
                               Right("90.000000000000000", 24);
  // The crystal file holds the title padded to 50, the generator name, two lattice lines, a symbol
  // line and a data line per accepted atom, END, and then both plane answers right-aligned in
  // three columns.
  EXPECT_EQ(CrystalFile(), (std::vector<std::string>{
                               Padded("Rock salt", 50),
                               "fcentred",
                               lattice1,
                               lattice2,
                               "Cl      ",
                               "   1   4    .00000000    .00000000    .00000000   1.810",
                               "Na      ",
                               "   0   4   -.25000000    .00000000    .00000000   1.000",
                               "Cl2     ",
                               "   2   4    .50000000    .50000000    .50000000   1.810",
                               "END",
                               "  7",
                               "  1",
                           }));
  // The typed -0.25 is stored as .75 in the void file, shifted into the cell by adding 1.
  const std::vector<std::string> cations = {"Na      ", "    .75000000    .00000000    .00000000"};
  EXPECT_EQ(VoidFile(), cations);

  const std::vector<std::string>& l = typed.listing.lines;
  ASSERT_GE(l.size(), 3u);
  EXPECT_EQ(l[0], kTen + "Z E T O 9 5        Dirichlet domains of crystals.");
  // 10 spaces of indent plus the 49-character heading give 59.
  EXPECT_EQ(l[0].size(), 59u);
  EXPECT_EQ(l[1], "");
  EXPECT_EQ(l[2], kTen + Padded("Rock salt", 50));
  for (const std::string& line : {
           kTen + "a =   5.64000        alpha =  90.000",
           kTen + "Atoms :",
           kTen + "Cl         1   4     .00000   .00000   .00000    1.810",
           kTen + "Na         0   4     .75000   .00000   .00000    1.000",
           kTen + "Dirichlet domains constructed with radical planes   ",
       }) {
    EXPECT_NE(std::find(l.begin(), l.end(), line), l.end()) << line;
  }
  EXPECT_NE(std::find(typed.screen.lines.begin(), typed.screen.lines.end(),
                      " Na         0   4     .75000   .00000   .00000    1.000"),
            typed.screen.lines.end());

  // Reads back the file just written, with no keyboard lines. The listing must come out line for
  // line the same, and the void file is rewritten with the same contents.
  const PassResult read = RunPass(false, {});
  ASSERT_EQ(read.stop.kind, StopKind::None);
  EXPECT_EQ(read.planeType, crystal::PlaneType::Radical);  // the 7 is passed over
  EXPECT_EQ(read.unit.nat, 2);
  EXPECT_EQ(read.listing.lines, typed.listing.lines);
  EXPECT_EQ(VoidFile(), cations);
}

TEST_F(StructureInputTest, OnlyCations) {
  const PassResult r = RunPass(true, {"Salt", "fcentred", "5 5 5 90 90 90", "'Na' 0 4 0 0 0 1",
                                      "'K' 0 4 .5 .5 .5 1.4", Keyboard::kEnd, "0"});
  EXPECT_EQ(r.stop.kind, StopKind::None);
  EXPECT_EQ(r.unit.nat, 0);
  EXPECT_EQ(r.cell.ncell, 0);
  // Two cations give four records: a symbol line and a coordinate line for each.
  EXPECT_EQ(VoidFile().size(), 4u);
}

TEST_F(StructureInputTest, AtMostOneHundredAtomLines) {
  struct Case {
    const char* name;
    int lines;
    bool malformedFirst;
    StopKind stop;
    int atomRecords;
  };
  // A 101st line stops the input with 100 records written. A malformed line also counts towards
  // the hundred, leaving room for only 99. A stopped pass writes no END.
  const std::vector<Case> cases = {
      {"100 lines", 100, false, StopKind::None, 100},
      {"a 101st line", 101, false, StopKind::AsymmetricUnitFull, 100},
      {"a dropped line counts", 100, true, StopKind::AsymmetricUnitFull, 99},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> typed = {"Many", "fcentred", "5 5 5 90 90 90"};
    // This line is dropped, but it still takes one of the hundred places.
    if (c.malformedFirst) typed.push_back("'X' 0 x");
    for (int i = 0; i < c.lines; ++i) typed.push_back("'X' 0 4 .1 .2 .3 1");
    typed.insert(typed.end(), {Keyboard::kEnd, "0"});
    const PassResult r = RunPass(true, typed);
    EXPECT_EQ(r.stop.kind, c.stop);
    const std::vector<std::string> file = CrystalFile();
    EXPECT_EQ(static_cast<int>(std::count(file.begin(), file.end(), "X       ")), c.atomRecords);
    EXPECT_EQ(std::count(file.begin(), file.end(), "END"), c.stop == StopKind::None ? 1 : 0);
  }
}

TEST_F(StructureInputTest, WrongMultiplicityStopsWithBothCounts) {
  // Multiplicity 2 is given, but F centring makes 4 images, so the stop reports generated 4
  // against expected 2 and keeps no atom.
  const PassResult r =
      RunPass(true, {"Salt", "fcentred", "5 5 5 90 90 90", "'Cl' 1 2 0 0 0 1.81", Keyboard::kEnd});
  EXPECT_EQ(r.stop.kind, StopKind::WrongAtomCount);
  EXPECT_EQ(r.stop.generated, 4);
  EXPECT_EQ(r.stop.expected, 2);
  EXPECT_EQ(r.unit.nat, 0);
}

TEST_F(StructureInputTest, VoidProgramCrystalFileReadsWithBisectingPlanes) {
  // This is the void program's layout: fields of width 15 with 6 decimals, the six lattice numbers
  // split 4 + 2 over two lines, and answer " 0", which selects bisecting planes.
  const std::string s1 = Right("5.640000", 15), s2 = Right("90.000000", 15);
  dir_.WriteRecords("zetodata/nacl",
                    {Padded("Rock salt", 50), "fcentred", " " + s1 + " " + s1 + " " + s1 + " " + s2,
                     " " + s2 + " " + s2, "Cl      ",
                     "   1   4    .00000000    .00000000    .00000000   1.810", "END", " 0"});
  const PassResult r = RunPass(false, {});
  EXPECT_EQ(r.stop.kind, StopKind::None);
  EXPECT_EQ(r.planeType, crystal::PlaneType::Bisecting);
  // One Cl times four centrings gives 4.
  EXPECT_EQ(r.cell.ncell, 4);
  const auto& l = r.listing.lines;
  EXPECT_NE(
      std::find(l.begin(), l.end(), kTen + "Dirichlet domains constructed with bisecting planes "),
      l.end());
  // The screen echoes the padded title after a single blank.
  EXPECT_EQ(r.screen.lines[0], " " + Padded("Rock salt", 50));
}

TEST_F(StructureInputTest, KeyboardEndsAndRefusedLattices) {
  struct Case {
    const char* name;
    std::vector<std::string> typed;
    Flow title, group, lattice;
  };
  // End of input at the title ends the section, while end of input at the generator-file name
  // starts a new pass. A malformed or zero lattice constant ends the section at the lattice step.
  // The steps not reached stay Next.
  const std::vector<Case> cases = {
      {"end of input at the title", {Keyboard::kEnd}, Flow::EndSection, Flow::Next, Flow::Next},
      {"end of input at the generator file",
       {"T", Keyboard::kEnd},
       Flow::Next,
       Flow::NewPass,
       Flow::Next},
      {"malformed lattice", {"T", "fcentred", "5 5 x"}, Flow::Next, Flow::Next, Flow::EndSection},
      {"zero lattice constant",
       {"T", "fcentred", "0 5 5 90 90 90"},
       Flow::Next,
       Flow::Next,
       Flow::EndSection},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PassResult r = RunPass(true, c.typed);
    EXPECT_EQ(r.title, c.title);
    EXPECT_EQ(r.group, c.group);
    EXPECT_EQ(r.lattice, c.lattice);
  }
  // A 180 degree angle gives constants that do not form a cell; the message is the last line on
  // the screen and in the listing, indented as each of them is.
  const PassResult refused = RunPass(true, {"T", "fcentred", "5 5 5 90 90 180"});
  EXPECT_EQ(refused.screen.lines.back(), " The lattice constants and angles do not form a cell");
  EXPECT_EQ(refused.listing.lines.back(),
            kTen + "The lattice constants and angles do not form a cell");
}

TEST_F(StructureInputTest, FileModeFailuresAreUnhandled) {
  // The failure comes out as a textio::Failure exception, not as a Flow value.
  EXPECT_THROW(RunPass(false, {}), textio::Failure);  // an empty crystal file
}

}  // namespace
