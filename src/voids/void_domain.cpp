#include "voids/void_domain.hpp"

#include <algorithm>
#include <span>

#include "geometry/neighbours.hpp"
#include "geometry/settings.hpp"

namespace voids {

crystal::ConstructionResult BuildVoidDomain(const crystal::Fractional<float>& centre,
                                            const Framework& framework,
                                            crystal::DomainConstruction<float>& domain,
                                            crystal::FaceTable& table) {
  const auto slots = static_cast<std::size_t>(std::clamp(framework.unit.nat, 0, crystal::MAXASYM));
  const crystal::ConstructionInput<float> input{
      .centre = centre,
      .cellPositions = crystal::CellPositions(framework.cell),
      .cellSlots = crystal::CellSlots(framework.cell),
      .metric = framework.metric,
      .searchRanges = crystal::NeighbourSearchRanges(framework.metric, framework.cell.ncell),
      .frame = framework.frame,
      .planeType = crystal::PlaneType::Bisecting,
      .centreRadius = 0,
      .radii = std::span<const float>(framework.unit.ra.data(), slots),
      .symbols = std::span<const std::string>(framework.unit.symb.data(), slots),
  };
  return crystal::ConstructDomain(input, crystal::kVoidProgram, domain, table);
}

}  // namespace voids
