#include "geometry/search_window.hpp"

namespace crystal {

namespace {

template <typename Real>
bool Holds(const NeighbourList<Real>& list, const Fractional<Real>& position) {
  for (int j = 0; j < list.nnb; ++j) {
    const Fractional<Real>& p = list.pos[j];
    if (p.x == position.x && p.y == position.y && p.z == position.z) return true;
  }
  return false;
}

// Whether plane n of `list` cuts the polyhedron or passes through one of its
// vertices (within EPSP).
template <typename Real>
bool TouchesPolyhedron(const NeighbourList<Real>& list, int n, const DomainVertexTable<Real>& v,
                       Real epsP) {
  const Real limit = list.hnb[n] - epsP;
  for (int j = 0; j < v.nv; ++j) {
    if (AlongNormal(list, n, v.vx[j], v.vy[j], v.vz[j]) > limit) return true;
  }
  return false;
}

// Whether the wider list holds a neighbour that the first list lacks and
// whose plane reaches the polyhedron. The lists are sorted, so the search
// ends at the first plane beyond `reach`.
template <typename Real>
bool WiderReaches(const NeighbourList<Real>& wider, const NeighbourList<Real>& first,
                  const DomainVertexTable<Real>& v, double reach, Real epsP) {
  for (int n = 0; n < wider.nnb && !(double(wider.hnb[n]) > reach); ++n) {
    if (TouchesPolyhedron(wider, n, v, epsP) && !Holds(first, wider.pos[n])) return true;
  }
  return false;
}

}  // namespace

template <typename Real>
CutOutcome CutWithinReach(const ConstructionInput<Real>& input, const Settings<Real>& settings,
                          DomainConstruction<Real>& domain) {
  SearchNeighbours(input, settings, domain.neighbours);
  const CutOutcome cut = BuildPolyhedron(domain.neighbours, settings, domain.vertices);
  if (cut.stop == StopKind::NoTetrahedron) return cut;
  // A plane reaches the polyhedron only where its distance is at most that
  // of the farthest vertex (and EPSP more, for a vertex on it). After a stop
  // at a full vertex table, RMAX was not taken again: the vertices tell.
  const double reach = double(LargestVertexDistance(domain.vertices)) + double(settings.epsP);
  ConstructionInput<Real> widened = input;
  widened.searchRanges = SearchRangesReaching(input, reach);
  if (widened.searchRanges == input.searchRanges) return cut;
  SearchNeighbours(widened, settings, domain.wider);
  if (!WiderReaches(domain.wider, domain.neighbours, domain.vertices, reach, settings.epsP)) return cut;
  domain.neighbours = domain.wider;
  return BuildPolyhedron(domain.neighbours, settings, domain.vertices);
}

template CutOutcome CutWithinReach<float>(const ConstructionInput<float>&, const Settings<float>&,
                                          DomainConstruction<float>&);
template CutOutcome CutWithinReach<double>(const ConstructionInput<double>&, const Settings<double>&,
                                           DomainConstruction<double>&);

}  // namespace crystal
