/*
 * Writes the neighbour listing and the domain listing of one centre to the ListingFile, and
 * computes the domain volume. Both listings build their rows in one reused Record.
 * NeighbourColumns fills the first 22 columns, and each row writer appends its own columns and
 * writes the record. The neighbour listing has one row per neighbour up to nlist. The domain
 * listing writes face rows only under the first neighbour across each face, and it numbers edge
 * and vertex contacts in the order they occur.
 */
#include "atoms/domain_listings.hpp"

#include <algorithm>

#include "textio/records.hpp"

namespace atoms {

namespace {

constexpr int kSymbolWidth = 8;
constexpr int kVertexNumbersPerLine = 10;

// A symbol left-justified in its 8 columns.
textio::Record& Symbol8(textio::Record& r, std::string_view symbol) {
  return r.LeftJustifiedText(symbol, kSymbolWidth);
}

// The symbol of an asymmetric-unit slot; none for a slot outside the table.
std::string_view SymbolOfSlot(const DomainListingInput& in, int slot) {
  if (slot < 0 || static_cast<std::size_t>(slot) >= in.symbols.size()) return {};
  return in.symbols[static_cast<std::size_t>(slot)];
}

textio::Record& CentrePosition(textio::Record& r, const crystal::Fractional<double>& c) {
  // Three fields of 9 columns with 5 decimals each, 27 columns in all.
  return r.Fixed(c.x, 9, 5).Fixed(c.y, 9, 5).Fixed(c.z, 9, 5);
}

// Columns 1-22 of a new row in `r`: the neighbour's number and symbol.
textio::Record& NeighbourColumns(textio::Record& r, const DomainListingInput& in, int i) {
  // Clear is needed because the row record is reused from the previous neighbour and would
  // otherwise keep its columns.
  return Symbol8(r.Clear().Blanks(10).Integer(i + 1, 3).Blanks(1),
                 SymbolOfSlot(in, in.neighbours.nbat[i]));
}

void WriteNeighbourHeader(textio::RecordSink& listing, const DomainListingInput& in) {
  textio::WriteEmptyRecords(listing, 1);
  textio::Record title;
  Symbol8(title.Blanks(10).Text("Neighbours of atom "), in.centreSymbol).Text(" at").Blanks(2);
  CentrePosition(title, in.centre).WriteTo(listing);
  textio::WriteEmptyRecords(listing, 1);
  textio::Record().Blanks(34).Text("distance").Blanks(10).Text("cell coordinates").WriteTo(listing);
}

void WriteNeighbourRow(textio::RecordSink& listing, const DomainListingInput& in, int i, int face,
                       textio::Record& r) {
  const crystal::NeighbourList<double>& nb = in.neighbours;
  NeighbourColumns(r, in, i);
  // The label always takes 8 columns: "*face" or " face" plus a 3-digit number, " edge   ", "
  // vertex ", or 8 blanks for any other count. This keeps the distance column aligned.
  const int n = nb.nvp[i];
  if (n >= 3) {
    r.Text(nb.star[i] ? "*face" : " face").Integer(face, 3);
  } else if (n == 2) {
    r.Text(" edge   ");
  } else if (n == 1) {
    r.Text(" vertex ");
  } else {
    r.Blanks(8);
  }
  // Internal lengths times abcmax give Angstrom: for example, 0.25 times 10 gives 2.5.
  r.Fixed(nb.dnb[i] * in.abcmax, 12, 5).Blanks(3);
  r.Fixed(nb.pos[i].x, 9, 5).Fixed(nb.pos[i].y, 9, 5).Fixed(nb.pos[i].z, 9, 5);
  r.WriteTo(listing);
}

void WriteDomainHeader(textio::RecordSink& listing, const DomainListingInput& in) {
  textio::WriteEmptyRecords(listing, 2);
  textio::Record title;
  Symbol8(title.Blanks(10).Text("Dirichlet domain of atom "), in.centreSymbol).Text(" at");
  title.Blanks(2);
  CentrePosition(title, in.centre).WriteTo(listing);
  textio::WriteEmptyRecords(listing, 1);
  textio::Record().Blanks(34).Text("area").Blanks(10).Text("vertices").WriteTo(listing);
}

// The face row and its continuation lines, ten vertex numbers to a line.
void WriteFaceRows(textio::RecordSink& listing, const DomainListingInput& in, int i, int f,
                   textio::Record& r) {
  const crystal::NeighbourList<double>& nb = in.neighbours;
  // The clamp keeps the vertex count between 0 and MAXFV, the length of a face's vertex cycle, so
  // cycle is never indexed beyond it.
  const int n = std::clamp(nb.nvp[i], 0, crystal::MAXFV);
  const auto& cycle = in.faces.fv[f];
  NeighbourColumns(r, in, i);
  r.Text(nb.star[i] ? "*face" : " face").Integer(f + 1, 3);
  r.Fixed(in.faces.farea[f] * in.abcmax2, 9, 5).Integer(n, 3).Text("-gon");
  // For a 14-gon, vertices 1 to 10 go on the face row. The row is then written, and vertices 11 to
  // 14 follow on a continuation line. Its 46 blanks match the 22 + 8 + 9 + 7 columns before the
  // first vertex number.
  for (int first = 0; first < n; first += kVertexNumbersPerLine) {
    if (first > 0) {
      r.WriteTo(listing);
      r.Clear().Blanks(46);
    }
    const int end = std::min(n, first + kVertexNumbersPerLine);
    for (int k = first; k < end; ++k) r.Integer(cycle[k] + 1, 3);
  }
  r.WriteTo(listing);
}

void WriteContactRow(textio::RecordSink& listing, const DomainListingInput& in, int i, int e,
                     textio::Record& r) {
  const int n = in.neighbours.nvp[i];
  const auto& ends = in.faces.ev[e];
  // An edge contact lists both end vertices; a vertex contact lists only ends[0]. Both are shown
  // 1-based.
  NeighbourColumns(r, in, i).Blanks(1).Text(n == 2 ? "edge  " : "vertex").Blanks(17).Integer(ends[0] + 1, 3);
  if (n == 2) r.Integer(ends[1] + 1, 3);
  r.WriteTo(listing);
}

}  // namespace

void WriteNeighbourListing(textio::RecordSink& listing, const DomainListingInput& in) {
  WriteNeighbourHeader(listing, in);
  textio::Record row;
  for (int i = 0; i < in.faces.nlist; ++i) {
    // The face number is passed 1-based; rows whose contact is an edge, a vertex or none do not
    // print it.
    WriteNeighbourRow(listing, in, i, crystal::FaceOf(in.neighbours, in.faces, i) + 1, row);
  }
}

void WriteDomainListing(textio::RecordSink& listing, const DomainListingInput& in) {
  WriteDomainHeader(listing, in);
  // Counts the edge and vertex contacts in the order they are listed, and it selects their row in
  // ev. Contacts beyond MAXNB are not listed.
  int contact = 0;
  textio::Record row;
  for (int i = 0; i < in.faces.nlist; ++i) {
    const int n = in.neighbours.nvp[i];
    // A face shared by neighbours whose planes coincide is listed once, under
    // the first of them.
    if (crystal::FirstAcrossFace(in.neighbours, in.faces, i)) {
      WriteFaceRows(listing, in, i, crystal::FaceOf(in.neighbours, in.faces, i), row);
    } else if ((n == 1 || n == 2) && contact < crystal::MAXNB) {
      WriteContactRow(listing, in, i, contact++, row);
    }
  }
}

DomainVolume ComputeDomainVolume(const crystal::FaceList<double>& faces, double vcell) {
  const double volume = faces.vsum / 3.0;
  // The relative volume is the domain's share of the cell: a volume of 5 in a cell volume of 20
  // gives 0.25.
  return {volume, volume / vcell, faces.nfn + faces.ne};
}

}  // namespace atoms
