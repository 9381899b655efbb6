// A whole pass of zeto95 over the largest structure the tables allow (100
// independent atoms, 1992 atoms in the cell), listings included: in-process
// through the program's own steps with a typed dialogue, and through the
// zeto95 binary next to this program. Also counts the heap allocations per
// atom of the atom loop and of its parts: the construction of a domain must
// not allocate; the listings build their records as strings.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "../tests/support/large_structure.hpp"
#include "../tests/support/test_support.hpp"
#include "atoms/atom_program.hpp"
#include "atoms/domain_listings.hpp"
#include "atoms/driver_pass.hpp"
#include "atoms/vertex_types.hpp"
#include "geometry/dirichlet_domain.hpp"
#include "geometry/neighbours.hpp"
#include "geometry/settings.hpp"
#include "platform/file_system.hpp"
#include "platform/text_file.hpp"

// ---- allocation counter ----------------------------------------------------
// Every operator new of the process goes through here; only the calls made
// while counting is switched on are counted.

namespace {
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};

void* Allocate(std::size_t size) {
  if (gCounting.load(std::memory_order_relaxed)) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

namespace fs = std::filesystem;
using crystal::Flow;

// Counts the allocations made by `work`.
template <typename Work>
long AllocationsOf(Work&& work) {
  const long before = gAllocations.load();
  gCounting = true;
  work();
  gCounting = false;
  return gAllocations.load() - before;
}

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
std::vector<std::string> PassLines(const testing_support::LargeStructure& s) {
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
    for (const char* d : {"zetodata", "zetoprnt", "zetovoid", "kavoprnt", "ruvadata", "rggen"}) {
      fs::create_directory(path_ / d);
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

std::string FileContent(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ---- the program ------------------------------------------------------------

// The run values that the start-up and the answer 0 to the control-parameter
// question give.
void StartRun(atoms::RunState& run) {
  run.PI = 2 * std::acos(0.0);
  run.DEG2RAD = run.PI / 180;
  run.OMLIM = 0.5f * 0.1256637f;
}

// Everything the benchmarks share, set up once: the structure in its working
// directory, the exact dialogue of a pass (rehearsed), and the listing that
// the whole program writes for it.
struct PassSetUp {
  testing_support::LargeStructure structure = testing_support::MakeLargeStructure();
  WorkingDirectory dir{structure.generatorFile};
  std::vector<std::string> passInput;  // the typed lines of one pass
  std::string programListing;          // what the whole program writes to the ListingFile
  std::string error;                   // why the set-up failed, if it did

  PassSetUp() {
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
    atoms::AtomProgram program(atoms::ProgramIo{keyboard, screen, dir.Files()});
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
    atoms::AtomDomainAnalysis(atoms::ProgramIo{keyboard, screen, dir.Files()});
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

PassSetUp& SetUp() {
  static PassSetUp setUp;
  return setUp;
}

// A program with its run values set, talking to the given keyboard and screen.
std::unique_ptr<atoms::AtomProgram> ReadyProgram(Keyboard& keyboard, Screen& screen) {
  auto program = std::make_unique<atoms::AtomProgram>(
      atoms::ProgramIo{keyboard, screen, SetUp().dir.Files()});
  StartRun(program->run);
  return program;
}

// The ListingFile, CrystalFile and VoidFile of the pass.
void RemovePassFiles(const WorkingDirectory& dir) {
  for (const char* d : {"zetoprnt", "zetodata", "zetovoid"}) fs::remove(dir.Path() / d / kFileName);
}

// Runs the steps of a pass up to the atom loop.
bool RunStepsBeforeAtomLoop(atoms::AtomProgram& program) {
  atoms::RestartPass(program.pass);
  atoms::RestartTables(program);
  for (auto step : {&atoms::AskFileName, &atoms::OpenListingFile, &atoms::AskInputMode,
                    &atoms::ReadTitleStep, &atoms::ReadSpaceGroupStep, &atoms::ReadLatticeStep,
                    &atoms::ReadAtomsStep, &atoms::ReadPlaneTypeStep,
                    &atoms::ChooseProjectionStep, &atoms::AskCartesianStep}) {
    if (step(program) != Flow::Next) return false;
  }
  return true;
}

// ---- benchmarks -------------------------------------------------------------

// RunPass from the file-name prompt to the vertex types after the last atom,
// ListingFile, CrystalFile and VoidFile written. Each pass starts a new
// listing in a working directory without the pass's files, as the first pass
// of a run under a new name does.
void BM_ZetoPassInProcess(benchmark::State& state) {
  PassSetUp& s = SetUp();
  if (!s.error.empty()) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  Keyboard keyboard(s.passInput);
  Screen screen;
  const auto program = ReadyProgram(keyboard, screen);
  long allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    keyboard.Rewind();
    program->run.listing.Close();
    RemovePassFiles(s.dir);
    const long before = gAllocations.load();
    gCounting = true;
    state.ResumeTiming();
    const Flow flow = atoms::RunPass(*program);
    state.PauseTiming();
    gCounting = false;
    allocations = gAllocations.load() - before;
    if (flow != Flow::Next || !keyboard.AllRead()) state.SkipWithError("the pass did not end");
    state.ResumeTiming();
  }
  program->run.listing.Close();
  const std::string listing = FileContent(s.dir.Path() / "zetoprnt" / kFileName);
  // The pass alone lists exactly what the whole program lists.
  if (listing != s.programListing) state.SkipWithError("listing differs from the program's");
  const int atoms = program->tables.unit.nat;
  state.counters["atoms"] = atoms;
  state.counters["cell_atoms"] = program->tables.cell.ncell;
  state.counters["listing_bytes"] = double(listing.size());
  state.counters["allocs_per_pass"] = double(allocations);
  state.counters["per_atom"] =
      benchmark::Counter(double(atoms), benchmark::Counter::kIsIterationInvariantRate |
                                            benchmark::Counter::kInvert);
}
BENCHMARK(BM_ZetoPassInProcess)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The whole program in-process: start-up, banner, control question, the pass
// and the end section.
void BM_ZetoProgramInProcess(benchmark::State& state) {
  PassSetUp& s = SetUp();
  if (!s.error.empty()) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  Keyboard keyboard(s.ProgramInput());
  Screen screen;
  for (auto _ : state) {
    keyboard.Rewind();
    atoms::AtomDomainAnalysis(atoms::ProgramIo{keyboard, screen, s.dir.Files()});
  }
  if (FileContent(s.dir.Path() / "zetoprnt" / kFileName) != s.programListing) {
    state.SkipWithError("listing differs from the first run's");
  }
}
BENCHMARK(BM_ZetoProgramInProcess)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The zeto95 binary of this build with the dialogue on its standard input
// and its screen to /dev/null, in the same working directory, each run
// without the files of an earlier one.
void BM_ZetoBinary(benchmark::State& state) {
  PassSetUp& s = SetUp();
  const std::string program = (fs::read_symlink("/proc/self/exe").parent_path() / "zeto95").string();
  if (!s.error.empty() || !fs::exists(program)) {
    state.SkipWithError(s.error.empty() ? "no zeto95 next to the benchmark" : s.error.c_str());
    return;
  }
  const std::string input = s.InputPath().string();
  for (auto _ : state) {
    state.PauseTiming();
    RemovePassFiles(s.dir);
    state.ResumeTiming();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, s.dir.Path().c_str());
    char* argv[] = {const_cast<char*>("zeto95"), nullptr};
    char* envp[] = {nullptr};
    pid_t pid = 0;
    int status = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp) == 0) {
      ::waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("zeto95 failed");
  }
  if (FileContent(s.dir.Path() / "zetoprnt" / kFileName) != s.programListing) {
    state.SkipWithError("the binary's listing differs from the in-process one");
  }
}
BENCHMARK(BM_ZetoBinary)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The domain constructions of the pass alone, one atom per iteration.
void BM_DomainOfLargeStructure(benchmark::State& state) {
  PassSetUp& s = SetUp();
  if (!s.error.empty()) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  Keyboard keyboard(s.passInput);
  Screen screen;
  const auto program = ReadyProgram(keyboard, screen);
  program->run.listing.Close();
  if (!RunStepsBeforeAtomLoop(*program)) {
    state.SkipWithError("the steps before the atom loop did not run");
    return;
  }
  atoms::StructureTables& t = program->tables;
  int ia = 0;
  for (auto _ : state) {
    const auto result =
        crystal::ConstructDomain(atoms::ConstructionInputOf(t, ia), crystal::kAtomProgram, t.domain, t.faceTable);
    benchmark::DoNotOptimize(result);
    benchmark::DoNotOptimize(t.domain.faces.vsum);
    if (result.stop != crystal::StopKind::None) state.SkipWithError("construction stopped");
    ia = (ia + 1) % t.unit.nat;
  }
  program->run.listing.Close();
}
BENCHMARK(BM_DomainOfLargeStructure)->Unit(benchmark::kMicrosecond);

// A sink that only counts, so that the producers' allocations are seen alone.
class CountingSink : public textio::RecordSink {
 public:
  void WriteRecord(std::string_view) override { ++records; }
  long records = 0;
};

// Allocations per atom: of the atom loop as the program runs it, of the
// domain construction alone (the same input the loop gives it), of each
// listing of a domain into a counting sink, and per record written to a
// ListingFile.
void BM_AtomLoopAllocations(benchmark::State& state) {
  PassSetUp& s = SetUp();
  if (!s.error.empty()) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  Keyboard keyboard(s.passInput);
  Screen screen;
  const auto program = ReadyProgram(keyboard, screen);
  atoms::StructureTables& t = program->tables;
  double loop = 0, construction = 0, neighbourListing = 0, domainListing = 0, vertexListing = 0,
         summaryAndSymbols = 0, perFileRecord = 0, records = 0;
  for (auto _ : state) {
    keyboard.Rewind();
    program->run.listing.Close();
    if (!RunStepsBeforeAtomLoop(*program)) {
      state.SkipWithError("the steps before the atom loop did not run");
      return;
    }
    const long loopCount = AllocationsOf([&] { atoms::AtomLoopStep(*program); });
    atoms::VertexTypesStep(*program);
    const int nat = t.unit.nat;
    const auto nats = static_cast<std::size_t>(nat);
    long built = 0, neighbours = 0, domains = 0, vertices = 0, summaries = 0;
    CountingSink sink;
    for (int ia = 0; ia < nat; ++ia) {
      const crystal::ConstructionInput<double> input = atoms::ConstructionInputOf(t, ia);
      built += AllocationsOf(
          [&] { crystal::ConstructDomain(input, crystal::kAtomProgram, t.domain, t.faceTable); });
      const auto& d = t.domain;
      const atoms::DomainListingInput listingInput{t.unit.symb[ia], t.unit.pos[ia],
                                                   d.neighbours,    d.faces,
                                                   {t.unit.symb.data(), nats},
                                                   t.metric.abcmax, t.metric.abcmax2};
      neighbours += AllocationsOf([&] { atoms::WriteNeighbourListing(sink, listingInput); });
      domains += AllocationsOf([&] { atoms::WriteDomainListing(sink, listingInput); });
      const atoms::DomainCentre centre{t.unit.symb[ia], t.unit.pos[ia]};
      vertices += AllocationsOf([&] {
        atoms::ClassifyAndListVertices(centre, t.domain.vertices, t.group, t.types,
                                       t.metric.abcmax, crystal::kAtomProgram.epsX,
                                       {keyboard, sink, sink});
      });
      summaries += AllocationsOf([&] {
        const atoms::DomainVolume volume = atoms::ComputeDomainVolume(d.faces, t.metric.vcell);
        const atoms::DomainSummary summary{volume.volume, volume.relativeVolume, d.faces.nf,
                                           d.vertices.nv, volume.adjacentPolyhedra};
        atoms::WriteSummaryListing(summary, t.metric.abcmax, t.metric.abcmax2, sink, sink);
        atoms::WriteSymbolListing(atoms::CountSymbols(d.neighbours, d.faces.nlist, d.vertices),
                                  sink, sink);
      });
    }
    loop = double(loopCount) / nat;
    construction = double(built) / nat;
    neighbourListing = double(neighbours) / nat;
    domainListing = double(domains) / nat;
    vertexListing = double(vertices) / nat;
    summaryAndSymbols = double(summaries) / nat;
    records = double(sink.records) / nat;
    // A ListingFile record on its own.
    platform::TextFile file;
    file.Open(s.dir.Files(), "zetoprnt\\", "RECORDS");
    const std::string record(60, 'x');
    file.WriteRecord(record);
    const int n = 1000;
    perFileRecord = double(AllocationsOf([&] {
                      for (int k = 0; k < n; ++k) file.WriteRecord(record);
                    })) /
                    n;
  }
  state.counters["loop"] = loop;
  state.counters["construction"] = construction;
  state.counters["neighbour_listing"] = neighbourListing;
  state.counters["domain_listing"] = domainListing;
  state.counters["vertex_listing"] = vertexListing;
  state.counters["summary_symbols"] = summaryAndSymbols;
  state.counters["listing_records"] = records;
  state.counters["per_file_record"] = perFileRecord;
}
BENCHMARK(BM_AtomLoopAllocations)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
