#pragma once
// The neighbour search looks at a window of a few cells around the centre. A
// domain can reach farther than that window covers (oblique or flat cells,
// short axes, centres in large holes); then the plane of an image outside the
// window can cut the domain or pass through one of its vertices, and the
// polyhedron cut from the window's planes is too large. The construction here
// cuts the polyhedron from the window's planes, checks whether any image
// outside the window has a plane that reaches it, and where one does,
// searches and cuts again in a window wide enough for the polyhedron found.
// Once is enough: a wider window can only make the domain smaller.
#include "geometry/domain_cut.hpp"
#include "geometry/domain_tables.hpp"
#include "geometry/neighbours.hpp"
#include "geometry/settings.hpp"

namespace crystal {

// Neighbour search, start tetrahedron and plane cutting of one centre, in a
// window that holds every plane reaching the domain. Where the input's window
// already does, the result is that of its search and cutting alone.
template <typename Real>
CutOutcome CutWithinReach(const ConstructionInput<Real>& input, const Settings<Real>& settings,
                          DomainConstruction<Real>& domain);

}  // namespace crystal
