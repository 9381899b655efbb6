#pragma once
// The two listing sections of one atom's Dirichlet domain: the neighbours of
// the coordination list with their contact kinds, and the faces, edges and
// vertices of the domain; then the domain volume. Lengths are listed in
// Angstrom (internal unit times ABCMAX), areas in square Angstrom.
#include <span>
#include <string>
#include <string_view>

#include "geometry/domain_tables.hpp"
#include "geometry/vec.hpp"
#include "textio/record_stream.hpp"

namespace atoms {

// What the listings read of one centre; nothing of it is changed.
struct DomainListingInput {
  std::string_view centreSymbol;
  crystal::Fractional<double> centre;  // X0, Y0, Z0
  const crystal::NeighbourList<double>& neighbours;
  const crystal::FaceList<double>& faces;  // after the second pass
  std::span<const std::string> symbols;    // per asymmetric-unit slot
  double abcmax;
  double abcmax2;
};

// Header and one row per neighbour 1..NLIST; neighbours whose planes
// coincide show the number of the one face they share.
void WriteNeighbourListing(textio::RecordSink& listing, const DomainListingInput& in);

// Header and one row (with continuation lines) per face, under its first
// neighbour, and per edge or vertex contact.
void WriteDomainListing(textio::RecordSink& listing, const DomainListingInput& in);

// What the summary of the domain prints of its size.
struct DomainVolume {
  double volume;          // internal unit cubed
  double relativeVolume;  // volume / VCELL
  int adjacentPolyhedra;  // neighbours across a face, at an edge or at a vertex
};
DomainVolume ComputeDomainVolume(const crystal::FaceList<double>& faces, double vcell);

}  // namespace atoms
