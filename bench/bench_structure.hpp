#pragma once
// A structure as the construction reads it: the cell atoms with their slots,
// the metric, the frame, one radius and one symbol per slot, with bisecting
// planes. Shared by the benchmarks of one domain.
#include <string>
#include <vector>

#include "geometry/metric.hpp"
#include "geometry/neighbours.hpp"
#include "geometry/projection_frame.hpp"

namespace bench_support {

struct BenchStructure {
  crystal::MetricBlock<double> metric;
  crystal::ProjectionFrame<double> frame;
  std::vector<crystal::Fractional<double>> positions;
  std::vector<int> slots;
  std::vector<double> radii;
  std::vector<std::string> symbols;

  crystal::ConstructionInput<double> InputFor(int atom) const {
    return {.centre = positions[atom],
            .cellPositions = positions,
            .cellSlots = slots,
            .metric = metric,
            .searchRanges = crystal::NeighbourSearchRanges(metric, int(positions.size())),
            .frame = frame,
            .planeType = crystal::PlaneType::Bisecting,
            .centreRadius = radii[slots[atom]],
            .radii = radii,
            .symbols = symbols};
  }
};

}  // namespace bench_support
