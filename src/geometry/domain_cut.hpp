#pragma once
// The Dirichlet domain of one centre as a convex polyhedron: a start
// tetrahedron from the nearest planes of the neighbour list, then cut by
// every further plane, nearest first, until no plane can reach it.
#include "geometry/domain_tables.hpp"
#include "geometry/settings.hpp"
#include "geometry/stop_kind.hpp"

namespace crystal {

// How the polyhedron construction ended. A stop ends the pass; running out of
// neighbours (the list exhausted before a plane lay beyond every vertex) only
// asks for the warning, and the domain is built from the planes there were.
struct CutOutcome {
  StopKind stop = StopKind::None;  // None, NoTetrahedron or DomainVerticesFull
  bool neighboursRanOut = false;
};

// The first quadruple of planes, in loop order, whose half-spaces bound a
// tetrahedron; its four vertices become the vertex table, its planes USED.
// False when there is none (also with fewer than four planes).
template <typename Real>
bool FindStartTetrahedron(NeighbourList<Real>& list, const Settings<Real>& settings,
                          DomainVertexTable<Real>& vertices);

// Cuts the start tetrahedron with the planes in list order until the stop
// rule fires or the list is exhausted. Stops at the 101st kept vertex.
template <typename Real>
CutOutcome CutWithPlanes(NeighbourList<Real>& list, const Settings<Real>& settings,
                         DomainVertexTable<Real>& vertices);

// Start tetrahedron and plane cutting together.
template <typename Real>
CutOutcome BuildPolyhedron(NeighbourList<Real>& list, const Settings<Real>& settings,
                           DomainVertexTable<Real>& vertices);

}  // namespace crystal
