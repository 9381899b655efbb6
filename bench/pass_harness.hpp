#pragma once
// What the zeto95 pass benchmarks share: a typed dialogue of one pass over a
// large structure (rehearsed once so that it holds the ENTER waits), a
// working directory with the program's data directories, and the steps of a
// pass up to its atom loop.
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../tests/support/large_structure.hpp"
#include "../tests/support/test_support.hpp"
#include "atoms/atom_program.hpp"
#include "atoms/driver_pass.hpp"
#include "platform/file_system.hpp"
#include "records/data_directories.hpp"
#include "platform/screen_recording.hpp"

namespace pass_harness {

namespace fs = std::filesystem;
using crystal::Flow;

// The drawings of a pass go nowhere: every plot question is declined.
inline platform::RecordingScreen graphics;

// ---- the dialogue -----------------------------------------------------------

constexpr std::string_view kEnd = "\x1a";  // Ctrl+Z: end of input at the keyboard
constexpr std::string_view kEnterPrompt = " Press ENTER to continue";
constexpr const char* kFileName = "BIGCELL";

// The screen: counts the records and keeps the last one (in a buffer that
// stops growing, so it adds no allocations of its own).
class Screen : public textio::RecordSink {
 public:
  Screen() { last_.reserve(256); }
  void WriteRecord(std::string_view record) override {
    ++records_;
    last_.assign(record);
  }
  const std::string& Last() const { return last_; }
  long Records() const { return records_; }

 private:
  std::string last_;
  long records_ = 0;
};

// The keyboard: the typed lines in order, a Ctrl+Z line giving end of input
// once. While rehearsing it answers an ENTER wait on the screen with an empty
// line of its own and keeps every answer, so that the transcript is the
// exact input of the dialogue.
class Keyboard : public textio::RecordSource {
 public:
  Keyboard(std::vector<std::string> lines, const Screen* rehearsalScreen = nullptr)
      : lines_(std::move(lines)), screen_(rehearsalScreen) {}
  bool ReadRecord(std::string& record) override {
    if (screen_ != nullptr && screen_->Last() == kEnterPrompt) {
      transcript_.emplace_back();
      record.clear();
      return true;
    }
    if (next_ >= lines_.size()) return false;
    const std::string& line = lines_[next_++];
    if (screen_ != nullptr) transcript_.push_back(line);
    if (line == kEnd) return false;
    record = line;
    return true;
  }
  std::string SourceName() const override { return "keyboard"; }
  void Rewind() { next_ = 0; }
  bool AllRead() const { return next_ == lines_.size(); }
  const std::vector<std::string>& Transcript() const { return transcript_; }

 private:
  std::vector<std::string> lines_;
  const Screen* screen_;
  std::vector<std::string> transcript_;
  std::size_t next_ = 0;
};

// One pass over the large structure: file name, keyboard input, the
// structure, bisecting planes, projection along c, no Cartesian coordinates,
// then for every atom no plot and no coordination polyhedron. The ENTER wait
// of the full vertex-type table is not in it (the rehearsal finds its place).
inline std::vector<std::string> PassLines(const testing_support::LargeStructure& s) {
  std::vector<std::string> lines = {kFileName, "0", s.title, s.generatorFile, s.lattice};
  lines.insert(lines.end(), s.atoms.begin(), s.atoms.end());
  lines.insert(lines.end(), {std::string(kEnd), "0", "3", "0"});
  for (std::size_t k = 0; k < s.atoms.size(); ++k) lines.insert(lines.end(), {"0", "0"});
  return lines;
}

// ---- the working directory --------------------------------------------------

// A fresh working directory with the program's data directories and the
// generator file of the structure, and the file system over it.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::string& generatorFile) {
    std::string pattern = (fs::temp_directory_path() / "zeto_pass_bench.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    for (std::string_view prefix : crystal::kDataDirectories) {
      fs::create_directory(path_ / crystal::DirectoryName(prefix));
    }
    fs::copy_file(fs::path(SOURCE_DIR) / "data/rggen" / generatorFile,
                  path_ / "rggen" / generatorFile);
    files_ = std::make_unique<platform::DiskFiles>(path_.string());
  }
  ~WorkingDirectory() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& Path() const { return path_; }
  platform::FileSystem& Files() const { return *files_; }

 private:
  fs::path path_;
  std::unique_ptr<platform::DiskFiles> files_;
};

inline std::string FileContent(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ---- the program ------------------------------------------------------------

// The run values that the start-up and the answer 0 to the control-parameter
// question give.
inline void StartRun(atoms::RunState& run) {
  run.PI = 2 * std::acos(0.0);
  run.DEG2RAD = run.PI / 180;
  run.OMLIM = 0.5f * 0.1256637f;
}

// Everything the benchmarks share, set up once: the structure in its working
// directory, the exact dialogue of a pass (rehearsed), and the listing that
// the whole program writes for it.
struct PassSetUp {
  testing_support::LargeStructure structure;
  WorkingDirectory dir{structure.generatorFile};
  std::vector<std::string> passInput;  // the typed lines of one pass
  std::string programListing;          // what the whole program writes to the ListingFile
  std::string error;                   // why the set-up failed, if it did

  explicit PassSetUp(testing_support::LargeStructure s) : structure(std::move(s)) {
    try {
      Rehearse();
      if (error.empty()) RunWholeProgram();
    } catch (const std::exception& failure) {
      error = failure.what();
    }
  }

  // The pass with a rehearsing keyboard: finds the ENTER wait.
  void Rehearse() {
    Screen screen;
    Keyboard keyboard(PassLines(structure), &screen);
    atoms::AtomProgram program(atoms::ProgramIo{keyboard, screen, dir.Files(), graphics});
    StartRun(program.run);
    if (atoms::RunPass(program) != Flow::Next || !keyboard.AllRead()) {
      error = "the rehearsed pass did not run to its end";
    }
    program.run.listing.Close();
    passInput = keyboard.Transcript();
  }

  // The whole program: control question, the pass, end of input at the end
  // section. Also writes the typed input for the binary.
  void RunWholeProgram() {
    std::vector<std::string> lines = ProgramInput();
    Keyboard keyboard(lines);
    Screen screen;
    atoms::AtomDomainAnalysis(atoms::ProgramIo{keyboard, screen, dir.Files(), graphics});
    programListing = FileContent(dir.Path() / "zetoprnt" / kFileName);
    std::ofstream input(InputPath(), std::ios::binary);
    for (const std::string& line : lines) input << line << '\n';
  }

  std::vector<std::string> ProgramInput() const {
    std::vector<std::string> lines = {"0"};
    lines.insert(lines.end(), passInput.begin(), passInput.end());
    lines.emplace_back(kEnd);
    return lines;
  }
  fs::path InputPath() const { return dir.Path() / "zeto95_input"; }
};

// A program with its run values set, talking to the given keyboard and screen.
inline std::unique_ptr<atoms::AtomProgram> ReadyProgram(Keyboard& keyboard, Screen& screen,
                                                        platform::FileSystem& files) {
  auto program = std::make_unique<atoms::AtomProgram>(
      atoms::ProgramIo{keyboard, screen, files, graphics});
  StartRun(program->run);
  return program;
}

// The ListingFile, CrystalFile and VoidFile of the pass.
inline void RemovePassFiles(const WorkingDirectory& dir) {
  for (std::string_view prefix :
       {crystal::kAtomListingDirectory, crystal::kCrystalDirectory, crystal::kVoidDirectory}) {
    fs::remove(dir.Path() / crystal::DirectoryName(prefix) / kFileName);
  }
}

// Runs the steps of a pass up to the atom loop.
inline bool RunStepsBeforeAtomLoop(atoms::AtomProgram& program) {
  atoms::RestartPass(program.pass);
  for (auto step : {&atoms::AskFileName, &atoms::OpenListingFile, &atoms::AskInputMode,
                    &atoms::ReadTitleStep, &atoms::ReadSpaceGroupStep, &atoms::ReadLatticeStep,
                    &atoms::ReadAtomsStep, &atoms::ReadPlaneTypeStep,
                    &atoms::ChooseProjectionStep, &atoms::AskCartesianStep}) {
    if (step(program) != Flow::Next) return false;
  }
  return true;
}

// A ready program whose pass has run up to its atom loop (the ListingFile of
// the set-up closed first); null when the steps before the loop did not run.
inline std::unique_ptr<atoms::AtomProgram> ProgramAtAtomLoop(Keyboard& keyboard, Screen& screen,
                                                             platform::FileSystem& files) {
  auto program = ReadyProgram(keyboard, screen, files);
  program->run.listing.Close();
  if (!RunStepsBeforeAtomLoop(*program)) return nullptr;
  return program;
}

}  // namespace pass_harness
