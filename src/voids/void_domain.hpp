#pragma once
// The Dirichlet domain of one void among the framework atoms: bisecting
// planes only, built in double precision from the program's single-precision
// structure, and the face table (single precision) that its coordination
// polyhedron starts from. Nothing of the domain is listed.
#include <array>
#include <string>

#include "geometry/dirichlet_domain.hpp"
#include "geometry/domain_tables.hpp"
#include "geometry/face_table.hpp"
#include "geometry/limits.hpp"
#include "geometry/metric.hpp"
#include "geometry/projection_frame.hpp"
#include "geometry/structure.hpp"
#include "geometry/vec.hpp"

namespace voids {

// The framework of a pass that every void's domain is built in.
struct Framework {
  const crystal::AsymmetricUnit<float>& unit;
  const crystal::CellAtomList<float>& cell;
  const crystal::MetricBlock<float>& metric;
  const crystal::ProjectionFrame<float>& frame;  // with the shears of both pictures
};

// The tables a void's domain is built in: the framework's values converted
// exactly to double, and the construction's own.
struct DomainTables {
  crystal::CellAtomList<double> cell;
  crystal::MetricBlock<double> metric;
  crystal::ProjectionFrame<double> frame;
  std::array<double, crystal::MAXASYM> radii{};
  crystal::DomainConstruction<double> construction;
};

// Builds the domain of the void at `centre` in `tables` and fills `table`
// (entries by decreasing solid angle). The search ranges are widened to 2
// when the cell holds four atoms or fewer. The caller shows the warning and
// the stop of the result.
crystal::ConstructionResult BuildVoidDomain(const crystal::Fractional<float>& centre,
                                            const Framework& framework, DomainTables& tables,
                                            crystal::FaceTable& table);

}  // namespace voids
