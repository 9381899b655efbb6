// Every supplied generator file builds, in the programs' double and single
// precision, exactly the space group its name stands for: its operations
// combined with its centring vectors are gemmi's complete set of operations
// (printed by tools/gemmi_reference.py from the file name alone).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dialogue/space_group_dialogue.hpp"
#include "geometry/settings.hpp"
#include "geometry/space_group.hpp"
#include "geometry/symmetry.hpp"
#include "test_support.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::LineSink;
using testing_support::LineSource;

// r11 r12 r13 r21 r22 r23 r31 r32 r33 t1 t2 t3, translations in 1/24.
using Operation = std::array<int, 12>;
using OperationSet = std::multiset<Operation>;

constexpr int kUnits = 24;
// A translation farther than this from a multiple of 1/24 is no
// crystallographic translation; it is marked so that it matches nothing.
constexpr double kGridTolerance = 1e-4;
constexpr int kOffGrid = -1;

const fs::path kSourceDir = SOURCE_DIR;
const fs::path kGeneratorDir = kSourceDir / "data" / "rggen";

// The directory's two documents: the description of the files and their table.
bool IsDocument(const std::string& name) { return name == "README.md" || name == "INDEX.txt"; }

// The reference lines "NAME<TAB>op;op;..." of tools/gemmi_reference.py. A
// name it cannot place is missing from the map (and told on its standard
// error); the test reports it with the file.
std::map<std::string, OperationSet> ReadReference(std::string& problem) {
  const std::string command = "/usr/bin/python3 '" +
                              (kSourceDir / "tools" / "gemmi_reference.py").string() + "' '" +
                              kGeneratorDir.string() + "'";
  std::map<std::string, OperationSet> reference;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    problem = "cannot run " + command;
    return reference;
  }
  std::string output;
  std::array<char, 4096> buffer{};
  for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) {
    output.append(buffer.data(), n);
  }
  pclose(pipe);

  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    OperationSet& ops = reference[line.substr(0, tab)];
    std::istringstream fields(line.substr(tab + 1));
    for (std::string op; std::getline(fields, op, ';');) {
      std::istringstream numbers(op);
      Operation values{};
      for (int& value : values) numbers >> value;
      ops.insert(values);
    }
  }
  if (reference.empty()) problem = command + " gave no reference groups";
  return reference;
}

std::vector<std::string> FileRecords(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> records;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    records.push_back(line);
  }
  return records;
}

// A translation component reduced mod 1, in units of 1/24.
int InUnits(double t) {
  const double units = t * kUnits;
  const double nearest = std::round(units);
  if (std::fabs(units - nearest) > kGridTolerance) return kOffGrid;
  const int n = static_cast<int>(nearest) % kUnits;
  return n < 0 ? n + kUnits : n;
}

// Every operation with every centring vector added.
template <typename Real>
OperationSet CombinedOperations(const crystal::SymmetryBlock<Real>& block) {
  OperationSet ops;
  for (int m = 0; m < block.nsym; ++m) {
    for (int c = 0; c < block.ncen; ++c) {
      Operation op{};
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) op[3 * i + j] = block.rot[m][i][j];
        op[9 + i] = InUnits(static_cast<double>(block.tra[m][i]) +
                            static_cast<double>(block.cen[c][i]));
      }
      ops.insert(op);
    }
  }
  return ops;
}

// What is wrong with the group built from `records`; empty when it is the
// reference group.
template <typename Real>
std::string BuildProblem(const std::vector<std::string>& records, Real epsTra,
                         const OperationSet& expected) {
  LineSource file(records);
  LineSink screen;
  crystal::SymmetryBlock<Real> block;
  const crystal::GeneratorFileResult result =
      crystal::BuildFromGeneratorFile<Real>(file, epsTra, block, screen, nullptr);
  for (const std::string& line : screen.lines) {
    if (line.rfind(" n =", 0) == 0) return "count message \"" + line + "\"";
  }
  if (result != crystal::GeneratorFileResult::Built) return "not built";
  if (CombinedOperations(block) != expected) {
    return std::to_string(block.nsym) + " operations x " + std::to_string(block.ncen) +
           " centrings differ from gemmi's " + std::to_string(expected.size());
  }
  return "";
}

TEST(GeneratorFiles, EveryFileBuildsTheGroupOfItsName) {
  std::string problem;
  const std::map<std::string, OperationSet> reference = ReadReference(problem);
  ASSERT_EQ(problem, "");

  std::string failures;
  int checked = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(kGeneratorDir)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || IsDocument(name)) continue;
    const auto expected = reference.find(name);
    if (expected == reference.end()) {
      failures += "\n  " + name + ": no reference group for this name";
      continue;
    }
    const std::vector<std::string> records = FileRecords(entry.path());
    const std::string atSingle =
        BuildProblem<float>(records, crystal::kVoidProgram.epsTra, expected->second);
    const std::string atDouble =
        BuildProblem<double>(records, crystal::kAtomProgram.epsTra, expected->second);
    if (!atDouble.empty()) failures += "\n  " + name + " (double): " + atDouble;
    if (!atSingle.empty()) failures += "\n  " + name + " (single): " + atSingle;
    ++checked;
  }
  EXPECT_GT(checked, 0) << "no generator files in " << kGeneratorDir;
  EXPECT_EQ(failures, "") << "generator files that differ from gemmi:" << failures;
}

}  // namespace
