// Every example path file of the package animates from its first to its last
// structure without a stop.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "test_support.hpp"

namespace {

using testing_support::FileContent;

namespace fs = std::filesystem;
using testing_support::RunProgram;
using testing_support::WorkDir;

TEST(RuvazetoExamples, EveryExamplePathRunsToItsEnd) {
  const fs::path examples = fs::path(SOURCE_DIR) / "data" / "examples";
  int checked = 0;
  for (const auto& entry : fs::directory_iterator(examples)) {
    if (entry.path().extension() != ".path") continue;
    const std::string name = entry.path().stem().string();
    SCOPED_TRACE(name);
    WorkDir dir;
    dir.CopyGeneratorFiles();
    dir.WriteFile("ruvadata/" + name, FileContent(entry.path()));
    // a,b plane, orthogonal, 0.5 cm per unit, automatic without delay; the
    // ENTER lines answer the keys and the end-of-path wait.
    std::string typed = name + "\n3\n1\n0.5\n0\n-5\n";
    for (int k = 0; k < 12; ++k) typed += "\n";
    typed += "\x1a\n";
    const auto result = RunProgram("ruvazeto", dir, typed);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out.find("STOP"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("END RUVAZETO"), std::string::npos);
    ++checked;
  }
  EXPECT_GE(checked, 5);
}

}  // namespace
