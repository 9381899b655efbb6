// The atom steps of a pass of the atom program: for every framework atom its
// Dirichlet domain with the listings, the vertex types, the drawing and the
// coordination polyhedron; after the last atom the vertex types.
#include <array>
#include <span>

#include "atoms/domain_listings.hpp"
#include "atoms/drawing_offers.hpp"
#include "atoms/driver_pass.hpp"
#include "atoms/vertex_types.hpp"
#include "dialogue/coord_polyhedron.hpp"
#include "dialogue/stops.hpp"
#include "drawing/picture.hpp"
#include "geometry/dirichlet_domain.hpp"
#include "geometry/neighbours.hpp"
#include "geometry/settings.hpp"
#include "records/crystal_file.hpp"
#include "textio/records.hpp"

namespace atoms {

using crystal::Flow;

namespace {

// One settings set serves construction, vertex classification and drawing, so their eps values
// agree.
const crystal::Settings<double>& Settings() { return crystal::kAtomProgram; }

void AnnounceAtom(textio::RecordSink& screen, const std::string& symbol,
                  const crystal::Fractional<double>& centre) {
  // Two empty records separate this atom's announcement from the previous atom's output.
  textio::WriteEmptyRecords(screen, 2);
  // The symbol is padded to 8 characters and each coordinate is written 9 wide with 5 decimals, so
  // 0.25 appears as "  0.25000".
  textio::Record()
      .Text(" Dirichlet domain of ")
      .LeftJustifiedText(symbol, 8)
      .Text(" at")
      .Fixed(centre.x, 9, 5)
      .Fixed(centre.y, 9, 5)
      .Fixed(centre.z, 9, 5)
      .WriteTo(screen);
}

// What the coordination polyhedra of the pass take from the structure and
// the run rather than from the domain.
void PreparePolyhedronContext(AtomProgram& program) {
  StructureTables& t = program.tables;
  // These values come from the frame, title, space group, metric and run, which stay the same
  // between atoms. They are therefore set once per pass, before the atom loop. The view is the
  // frame taken as float.
  t.polyhedron.view = crystal::ViewOf<float>(t.frame);
  t.polyhedron.title = t.TITLE;
  t.polyhedron.csgsym = t.group.sgsym;
  t.polyhedron.abcmax = t.metric.abcmax;
  t.polyhedron.abcmax2 = t.metric.abcmax2;
  t.polyhedron.omlim = program.run.OMLIM;
}

// Neighbour search to face table. Flow::EndSection after a stop.
Flow ConstructAtomDomain(AtomProgram& program, int ia) {
  StructureTables& t = program.tables;
  const crystal::ConstructionInput<double> input = ConstructionInputOf(t, ia);
  const crystal::ConstructionResult result =
      crystal::ConstructDomain(input, Settings(), t.domain, t.faceTable);
  const crystal::StopOutput out{program.io.screen, program.io.keyboard, &program.run.listing};
  // The warning does not stop the atom; only a stop kind other than None ends the section, after
  // ShowStop.
  if (result.neighboursRanOut) crystal::ShowNeighbourWarning(out);
  if (result.stop == crystal::StopKind::None) return Flow::Next;
  crystal::ShowStop(result.stop, out);
  return Flow::EndSection;
}

// Neighbour and domain listings, vertex types, Cartesian coordinates,
// summary and symbols.
void ListAtomDomain(AtomProgram& program, int ia) {
  StructureTables& t = program.tables;
  // The symbol span passed to the listings covers only the nat atoms read.
  const auto nat = static_cast<std::size_t>(t.unit.nat);
  textio::RecordSink& listing = program.run.listing;
  const crystal::DomainConstruction<double>& d = t.domain;
  const DomainListingInput listingInput{t.unit.symb[ia], t.unit.pos[ia],   d.neighbours,
                                        d.faces,         {t.unit.symb.data(), nat},
                                        t.metric.abcmax, t.metric.abcmax2};
  WriteNeighbourListing(listing, listingInput);
  WriteDomainListing(listing, listingInput);
  const DomainVolume volume = ComputeDomainVolume(d.faces, t.metric.vcell);

  const DomainCentre centre{t.unit.symb[ia], t.unit.pos[ia]};
  // Vertex types build up across all atoms of the pass in t.types, which AtomLoopStep cleared.
  // VertexTypesStep completes and lists them after the last atom.
  ClassifyAndListVertices(centre, t.domain.vertices, t.group, t.types, t.metric.abcmax,
                          Settings().epsX, {program.io.keyboard, program.io.screen, listing});
  // ICART holds whatever number was answered; only 1 prints the Cartesian listing, so 2, for
  // example, prints nothing.
  if (program.pass.ICART == 1) {
    WriteCartesianListing(centre, d.vertices, t.metric.abcmax, listing);
  }
  const DomainSummary summary{volume.volume, volume.relativeVolume, d.faces.nf, d.vertices.nv,
                              volume.adjacentPolyhedra};
  WriteSummaryListing(summary, t.metric.abcmax, t.metric.abcmax2, program.io.screen, listing);
  WriteSymbolListing(CountSymbols(d.neighbours, d.faces, d.vertices), program.io.screen,
                     listing);
}

Flow DrawAtomDomain(AtomProgram& program, int ia) {
  StructureTables& t = program.tables;
  const crystal::DomainDrawingSubject subject{t.TITLE,
                                              t.unit.symb[ia],
                                              t.group.sgsym,
                                              t.frame,
                                              t.metric.abcmax,
                                              t.domain.neighbours,
                                              t.domain.faces,
                                              t.domain.vertices};
  return crystal::OfferDomainDrawing(program.io.graphics, program.io.keyboard, program.io.screen,
                                     program.run.listing, subject);
}

void OfferPolyhedron(AtomProgram& program, int ia) {
  // A declined polyhedron leaves the listing untouched. An accepted one reads the face table of
  // ConstructAtomDomain and the context of PreparePolyhedronContext.
  if (!crystal::OfferCoordPolyhedron(program.io.keyboard, program.io.screen)) return;
  StructureTables& t = program.tables;
  const crystal::Fractional<double>& p = t.unit.pos[ia];
  crystal::CoordPolyhedron<double>(program.io.keyboard, program.io.screen, program.run.listing,
                                   program.io.graphics,
                                   crystal::PolyhedronCentre<double>{t.unit.symb[ia], p.x, p.y, p.z},
                                   {t.faceTable, t.polyhedron, program.pass.puckering, t.hull});
}

// A stop in construction or end of input in drawing ends the whole pass, not just this atom; the
// two closing empty records are written only for an atom that got this far.
Flow OneAtom(AtomProgram& program, int ia) {
  AnnounceAtom(program.io.screen, program.tables.unit.symb[ia], program.tables.unit.pos[ia]);
  if (ConstructAtomDomain(program, ia) != Flow::Next) return Flow::EndSection;
  ListAtomDomain(program, ia);
  if (DrawAtomDomain(program, ia) != Flow::Next) return Flow::EndSection;
  OfferPolyhedron(program, ia);
  textio::WriteEmptyRecords(program.run.listing, 2);
  return Flow::Next;
}

}  // namespace

// The radii and symbol spans cover the first nat entries, and the search ranges follow from the
// metric and the cell's ncell.
crystal::ConstructionInput<double> ConstructionInputOf(const StructureTables& t, int ia) {
  const auto nat = static_cast<std::size_t>(t.unit.nat);
  return {.centre = t.unit.pos[ia],
          .cellPositions = crystal::CellPositions(t.cell),
          .cellSlots = crystal::CellSlots(t.cell),
          .metric = t.metric,
          .searchRanges = crystal::NeighbourSearchRanges(t.metric, t.cell.ncell),
          .frame = t.frame,
          .planeType = t.IPTYPE,
          .centreRadius = t.unit.ra[ia],
          .radii = {t.unit.ra.data(), nat},
          .symbols = {t.unit.symb.data(), nat}};
}

Flow AtomLoopStep(AtomProgram& program) {
  // Clearing at the start of the loop keeps the types of an earlier pass out of this one.
  program.tables.types.Clear();
  PreparePolyhedronContext(program);
  for (int ia = 0; ia < program.tables.unit.nat; ++ia) {
    if (OneAtom(program, ia) != Flow::Next) return Flow::EndSection;
  }
  return Flow::Next;
}

Flow VertexTypesStep(AtomProgram& program) {
  StructureTables& t = program.tables;
  // Completion uses the same group and epsX as the classification in ListAtomDomain.
  CompleteVertexTypes(t.types, t.group, Settings().epsX);
  WriteTypeListing(t.types, t.IPTYPE, t.metric.abcmax, program.run.listing);
  WriteTypeCount(t.types, program.io.screen);
  std::array<int, crystal::MAXTYPE> order{};
  // VoidFileOrder fills only the first count entries of order; the rest stay 0 and are not read.
  const int count = VoidFileOrder(t.types, order);
  for (int k = 0; k < count; ++k) {
    const int type = order[k];
    // Type numbers go to the void file counted from 1, so order entry 0 is written as type 1.
    crystal::WriteVertexTypeVoidRecord(program.pass.voidFile, type + 1, t.types.pos[type]);
  }
  // The void file opened in ReadAtomsStep is closed only when the pass reaches this step.
  program.pass.voidFile.Close();
  return Flow::Next;
}

}  // namespace atoms
