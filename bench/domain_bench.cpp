// The construction of one Dirichlet domain, from the neighbour search to the
// face table, for a small cell (fcc, four atoms, all search ranges 2) and for
// a large one (2000 cell atoms, the images of 100 independent atoms, ranges 1).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../tests/support/domain_fixture.hpp"
#include "geometry/dirichlet_domain.hpp"
#include "geometry/metric.hpp"
#include "geometry/projection_frame.hpp"

namespace {

using crystal::Fractional;

using BenchStructure = testing_support::P1Structure<double>;

std::unique_ptr<BenchStructure> MakeStructure(const crystal::LatticeConstants<double>& lattice,
                                              std::vector<Fractional<double>> positions,
                                              int independent) {
  auto s = std::make_unique<BenchStructure>();
  crystal::SetUpMetric(lattice, crystal::kAtomProgram, s->metric);
  crystal::BuildProjectionFrame<double>({0, 1, 0}, {1, 0, 0}, s->metric, crystal::kAtomProgram.epsX,
                                        s->frame);
  s->positions = std::move(positions);
  for (std::size_t k = 0; k < s->positions.size(); ++k) s->slots.push_back(int(k) % independent);
  s->radii.assign(independent, 1.0 / s->metric.abcmax);
  for (int k = 0; k < independent; ++k) s->symbols.push_back("X" + std::to_string(k + 1));
  return s;
}

std::unique_ptr<BenchStructure> FaceCentredCubic() {
  return MakeStructure({3.615, 3.615, 3.615, 90, 90, 90},
                       {{0, 0, 0}, {0, 0.5, 0.5}, {0.5, 0, 0.5}, {0.5, 0.5, 0}}, 1);
}

// 2000 atoms on a 20 x 10 x 10 grid, each moved by up to a fifth of the grid
// spacing (a fixed pseudo-random sequence), so no two come close.
std::unique_ptr<BenchStructure> LargeCell() {
  std::uint32_t state = 12345;
  auto jitter = [&state]() {
    state = state * 1664525u + 1013904223u;
    return (double(state >> 8) / double(1u << 24) - 0.5) * 0.4;
  };
  std::vector<Fractional<double>> positions;
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 10; ++j)
      for (int k = 0; k < 10; ++k) {
        positions.push_back(
            {(i + 0.5 + jitter()) / 20, (j + 0.5 + jitter()) / 10, (k + 0.5 + jitter()) / 10});
      }
  return MakeStructure({40, 20, 20, 90, 90, 90}, std::move(positions), 100);
}

void ConstructDomains(benchmark::State& state, const BenchStructure& s, int centres) {
  auto domain = std::make_unique<crystal::DomainConstruction<double>>();
  auto table = std::make_unique<crystal::FaceTable>();
  int atom = 0;
  for (auto _ : state) {
    const auto result =
        crystal::ConstructDomain(s.InputFor(atom), crystal::kAtomProgram, *domain, *table);
    benchmark::DoNotOptimize(result);
    benchmark::DoNotOptimize(domain->faces.vsum);
    if (result.stop != crystal::StopKind::None) state.SkipWithError("construction stopped");
    atom = (atom + 1) % centres;
  }
  state.counters["faces"] = domain->faces.nf;
  state.counters["neighbours"] = domain->neighbours.nnb;
}

void BM_DomainOfFaceCentredCubic(benchmark::State& state) {
  static const auto s = FaceCentredCubic();
  ConstructDomains(state, *s, 4);
}
BENCHMARK(BM_DomainOfFaceCentredCubic);

void BM_DomainInCellOf2000Atoms(benchmark::State& state) {
  static const auto s = LargeCell();
  ConstructDomains(state, *s, 100);
}
BENCHMARK(BM_DomainInCellOf2000Atoms);

}  // namespace

BENCHMARK_MAIN();
