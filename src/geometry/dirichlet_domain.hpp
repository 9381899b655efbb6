#pragma once
// The construction of one centre's Dirichlet domain, step after step: the
// neighbour search, the polyhedron, its faces and contacts, and (for the atom
// and void programs) the face table. The steps print nothing; the caller shows
// what the result asks for.
#include "geometry/domain_tables.hpp"
#include "geometry/face_table.hpp"
#include "geometry/neighbours.hpp"
#include "geometry/settings.hpp"
#include "geometry/stop_kind.hpp"

namespace crystal {

// How one construction ended. The caller shows the warning first (when the
// neighbours ran out), then the stop (when there is one, the pass ends);
// otherwise the domain's tables are complete.
struct ConstructionResult {
  StopKind stop = StopKind::None;
  bool neighboursRanOut = false;
};

// The whole construction of the atom and void programs: neighbour search,
// polyhedron, vertex preparation, contacts, cut-off, the second pass over the
// faces and the face table with its tail.
template <typename Real>
ConstructionResult ConstructDomain(const ConstructionInput<Real>& input,
                                   const Settings<Real>& settings, DomainConstruction<Real>& domain,
                                   FaceTable& table);

// What the path animation draws: neighbour search, polyhedron, contacts,
// cut-off and the cyclic order of the faces; no areas, solid angles or table.
template <typename Real>
ConstructionResult ConstructDomainOutline(const ConstructionInput<Real>& input,
                                          const Settings<Real>& settings,
                                          DomainConstruction<Real>& domain);

}  // namespace crystal
