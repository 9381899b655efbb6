/*
 * Builds the bisecting-plane Dirichlet domain of one void in double precision. The
 * single-precision framework is first copied into the double tables. A construction input is then
 * assembled from those tables, and ConstructDomain fills the construction and the face table from
 * it.
 */
#include "voids/void_domain.hpp"

#include <algorithm>
#include <span>

#include "geometry/neighbours.hpp"
#include "geometry/settings.hpp"

namespace voids {

namespace {

// The framework's values in double, each converted exactly.
void ConvertFramework(const Framework& framework, std::size_t slots, DomainTables& tables) {
  const crystal::CellAtomList<float>& cell = framework.cell;
  // The atom count is clamped to 0..MAXCELL, so a count out of range never indexes past the cell
  // tables.
  tables.cell.ncell = std::clamp(cell.ncell, 0, crystal::MAXCELL);
  for (int k = 0; k < tables.cell.ncell; ++k) {
    tables.cell.iat[std::size_t(k)] = cell.iat[std::size_t(k)];
    tables.cell.pos[std::size_t(k)] = crystal::ConvertedTo<double>(cell.pos[std::size_t(k)]);
  }
  tables.metric = crystal::ConvertedTo<double>(framework.metric);
  tables.frame = crystal::ConvertedTo<double>(framework.frame);
  // Only the first `slots` radii are written here; later entries keep what they held.
  for (std::size_t s = 0; s < slots; ++s) tables.radii[s] = double(framework.unit.ra[s]);
}

}  // namespace

crystal::ConstructionResult BuildVoidDomain(const crystal::Fractional<float>& centre,
                                            const Framework& framework, DomainTables& tables,
                                            crystal::FaceTable& table) {
  // nat is clamped to 0..MAXASYM, the size of the radii array that the span below covers.
  const auto slots = static_cast<std::size_t>(std::clamp(framework.unit.nat, 0, crystal::MAXASYM));
  ConvertFramework(framework, slots, tables);
  const crystal::ConstructionInput<double> input{
      .centre = crystal::ConvertedTo<double>(centre),
      .cellPositions = crystal::CellPositions(tables.cell),
      .cellSlots = crystal::CellSlots(tables.cell),
      .metric = tables.metric,
      .searchRanges = crystal::NeighbourSearchRanges(tables.metric, tables.cell.ncell),
      .frame = tables.frame,
      .planeType = crystal::PlaneType::Bisecting,
      .centreRadius = 0,
      .radii = std::span<const double>(tables.radii.data(), slots),
      .symbols = std::span<const std::string>(framework.unit.symb.data(), slots),
  };
  // The result carries the stop and the neighbours-ran-out flag, which the caller shows.
  return crystal::ConstructDomain(input, crystal::kVoidDomain, tables.construction, table);
}

}  // namespace voids
