/*
 * Runs one centre's domain construction as a fixed sequence of steps over the tables in
 * DomainConstruction, each step handed the tables the earlier ones filled. BuildContacts holds the
 * steps both entry points share. A stop from any step returns at once and skips every later step.
 * neighboursRanOut, set by the cut, travels in the result even when construction completes.
 * ConstructDomain then analyses the faces into the face table, while ConstructDomainOutline only
 * orders the faces.
 */
#include "geometry/dirichlet_domain.hpp"

#include "geometry/faces.hpp"
#include "geometry/search_window.hpp"

namespace crystal {

namespace {

// Search, polyhedron, vertex preparation, contacts and cut-off: what every
// program needs of a domain.
template <typename Real>
ConstructionResult BuildContacts(const ConstructionInput<Real>& input,
                                 const Settings<Real>& settings, DomainConstruction<Real>& domain) {
  const CutOutcome cut = CutWithinReach(input, settings, domain);
  // Later steps overwrite only stop, so the warning from the cut still reaches the caller.
  ConstructionResult result{cut.stop, cut.neighboursRanOut};
  if (result.stop != StopKind::None) return result;
  PrepareVertices(domain.vertices, input.frame, input.centre);
  result.stop = FindContacts(domain.neighbours, domain.vertices, domain.faces, settings);
  if (result.stop != StopKind::None) return result;
  // This step returns nothing, so it can never end the construction.
  FindCoordinationCutOff(domain.neighbours, domain.faces, settings);
  return result;
}

}  // namespace

template <typename Real>
ConstructionResult ConstructDomain(const ConstructionInput<Real>& input,
                                   const Settings<Real>& settings, DomainConstruction<Real>& domain,
                                   FaceTable& table) {
  const ConstructionResult result = BuildContacts(input, settings, domain);
  if (result.stop != StopKind::None) return result;
  // The face table is filled only after contacts and cut-off completed; FinishFaceTable then adds
  // its tail from the face count nfn.
  AnalyseFaces(domain.neighbours, domain.vertices, domain.faces, table, input.symbols, settings);
  FinishFaceTable(table, domain.faces.nfn);
  return result;
}

template <typename Real>
ConstructionResult ConstructDomainOutline(const ConstructionInput<Real>& input,
                                          const Settings<Real>& settings,
                                          DomainConstruction<Real>& domain) {
  const ConstructionResult result = BuildContacts(input, settings, domain);
  if (result.stop != StopKind::None) return result;
  OrderFaces(domain.neighbours, domain.vertices, domain.faces);
  return result;
}

// The explicit instantiations for float and double keep the template bodies in this file.
template ConstructionResult ConstructDomain<float>(const ConstructionInput<float>&,
                                                   const Settings<float>&,
                                                   DomainConstruction<float>&, FaceTable&);
template ConstructionResult ConstructDomain<double>(const ConstructionInput<double>&,
                                                    const Settings<double>&,
                                                    DomainConstruction<double>&, FaceTable&);
template ConstructionResult ConstructDomainOutline<float>(const ConstructionInput<float>&,
                                                          const Settings<float>&,
                                                          DomainConstruction<float>&);
template ConstructionResult ConstructDomainOutline<double>(const ConstructionInput<double>&,
                                                           const Settings<double>&,
                                                           DomainConstruction<double>&);

}  // namespace crystal
