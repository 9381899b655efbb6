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

#include "pass_harness.hpp"
#include "atoms/atom_program.hpp"
#include "atoms/domain_listings.hpp"
#include "atoms/driver_pass.hpp"
#include "atoms/vertex_types.hpp"
#include "geometry/dirichlet_domain.hpp"
#include "geometry/neighbours.hpp"
#include "geometry/settings.hpp"
#include "platform/screen_recording.hpp"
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

using namespace pass_harness;

PassSetUp& SetUp() {
  static PassSetUp setUp(testing_support::MakeLargeStructure());
  return setUp;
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
  const auto program = ReadyProgram(keyboard, screen, s.dir.Files());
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
    atoms::AtomDomainAnalysis(atoms::ProgramIo{keyboard, screen, s.dir.Files(), graphics});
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
  const auto program = ProgramAtAtomLoop(keyboard, screen, s.dir.Files());
  if (!program) {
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
  const auto program = ReadyProgram(keyboard, screen, s.dir.Files());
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
        atoms::WriteSymbolListing(atoms::CountSymbols(d.neighbours, d.faces, d.vertices),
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
