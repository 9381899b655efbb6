#include "atoms/vertex_types.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

#include "atoms/vertex_type_index.hpp"
#include "geometry/expansion.hpp"
#include "geometry/metric.hpp"
#include "textio/free_format.hpp"
#include "textio/records.hpp"

namespace atoms {

using crystal::Fractional;
using textio::Record;

namespace {

Record& AppendPosition(Record& r, const Fractional<double>& p, int width, int decimals) {
  return r.Fixed(p.x, width, decimals).Fixed(p.y, width, decimals).Fixed(p.z, width, decimals);
}

void WriteVertexHeading(const DomainCentre& centre, textio::RecordSink& listing) {
  textio::WriteEmptyRecords(listing, 2);
  Record r;
  r.Blanks(10).Text("Vertices of dir. dom. of ").LeftJustifiedText(centre.symbol, 8).Text(" at");
  AppendPosition(r, centre.position, 9, 5).WriteTo(listing);
  textio::WriteEmptyRecords(listing, 1);
  Record().Blanks(58).Text("number of adjacent").WriteTo(listing);
  Record()
      .Blanks(14)
      .Text("type")
      .Blanks(6)
      .Text("cell coordinates")
      .Blanks(7)
      .Text("distance")
      .Blanks(3)
      .Text("faces")
      .Blanks(4)
      .Text("polyhedra")
      .WriteTo(listing);
}

void ShowFullTableMessage(const VertexListingIo& io) {
  textio::WriteEmptyRecords(io.screen, 1);
  Record()
      .Text(" Number of symmetrically ")
      .Text("independent vertices is larger than 100")
      .WriteTo(io.screen);
  Record().Text(" Press ENTER to continue").WriteTo(io.screen);
  textio::WriteEmptyRecords(io.listing, 1);
  Record()
      .Blanks(10)
      .Text("Number of symmetrically ")
      .Text("independent vertices is larger than 100")
      .WriteTo(io.listing);
  textio::WriteEmptyRecords(io.listing, 1);
  textio::WaitForEnter(io.keyboard, textio::Handling::None);
}

Fractional<double> ReducedPosition(const Fractional<double>& p, double epsx) {
  return {crystal::Reduce(p.x, epsx), crystal::Reduce(p.y, epsx), crystal::Reduce(p.z, epsx)};
}

// The distinct images of one type found so far. An image is known when an
// earlier one lies within eps of it in each coordinate. To find those without
// comparing with every earlier image, the images are filed in slices by the
// key x + 2y + 4z, on which two such images lie less than 7 eps apart; an
// image is compared only with those in the slices that this interval around
// its key touches, and one more on either side, which covers the rounding of
// the keys and of the interval's ends. (A key of one coordinate would not
// do: the operations of a group keep x in many of its images.) Keys are
// multiplied by a power of two, which is exact, so the slice of a key never
// decreases as the key grows; keys below 0 or from 8 on (and NaN) go to the
// end slices.
class DistinctImages {
 public:
  DistinctImages() { heads_.fill(-1); }
  void Restart(double eps) {
    for (int k = 0; k < std::min(count_, kMaxImages); ++k) {
      heads_[static_cast<std::size_t>(slices_[static_cast<std::size_t>(k)])] = -1;
    }
    count_ = 0;
    eps_ = eps;
    reach_ = 7 * eps;
  }
  bool Contains(const Fractional<double>& q) const {
    const double key = KeyOf(q);
    const int first = std::max(SliceOf(key - reach_) - 1, 0);
    const int last = std::min(SliceOf(key + reach_) + 1, kSlices - 1);
    for (int s = first; s <= last; ++s) {
      for (int k = heads_[static_cast<std::size_t>(s)]; k >= 0; k = next_[static_cast<std::size_t>(k)]) {
        if (WithinEachComponent(q, images_[static_cast<std::size_t>(k)], eps_)) return true;
      }
    }
    return false;
  }
  // A group has at most MAXSYM * MAXCEN images; one beyond is counted but
  // not kept.
  void Insert(const Fractional<double>& q) {
    const auto k = static_cast<std::size_t>(count_++);
    if (k >= images_.size()) return;
    const int slice = SliceOf(KeyOf(q));
    images_[k] = q;
    slices_[k] = slice;
    next_[k] = heads_[static_cast<std::size_t>(slice)];
    heads_[static_cast<std::size_t>(slice)] = static_cast<int>(k);
  }
  int Count() const { return count_; }

 private:
  static constexpr int kSlices = 1024;
  static constexpr double kSlicesPerUnit = 128;  // keys from 0 to 8
  static constexpr int kMaxImages = crystal::MAXSYM * crystal::MAXCEN;
  static double KeyOf(const Fractional<double>& q) { return q.x + 2 * q.y + 4 * q.z; }
  static int SliceOf(double key) {
    if (!(key > 0)) return 0;
    if (!(key < kSlices / kSlicesPerUnit)) return kSlices - 1;
    return std::min(static_cast<int>(key * kSlicesPerUnit), kSlices - 1);
  }

  double eps_ = 0;
  double reach_ = 0;
  int count_ = 0;
  // heads_ holds -1 for an empty slice; the entries of the other three are
  // read only below count_, where they have been written.
  std::array<int, kSlices> heads_;
  std::array<int, kMaxImages> next_;
  std::array<int, kMaxImages> slices_;
  std::array<Fractional<double>, kMaxImages> images_;
};

}  // namespace

void ClassifyAndListVertices(const DomainCentre& centre,
                             crystal::DomainVertexTable<double>& vertices,
                             const crystal::SymmetryBlock<double>& group, VertexTypeTable& types,
                             double abcmax, double epsx, const VertexListingIo& io) {
  WriteVertexHeading(centre, io.listing);
  types.matcher.Prepare(group, types.pos, types.ntype, epsx);
  Record r;
  for (int v = 0; v < vertices.nv; ++v) {
    int type = types.matcher.Match(vertices.frac[v]);
    if (type == 0 && types.ntype < crystal::MAXTYPE) {
      const int t = types.ntype++;
      types.pos[t] = ReducedPosition(vertices.frac[v], epsx);
      types.tdist[t] = vertices.vr[v];
      types.tnadj[t] = vertices.npv[v];
      types.tmult[t] = 0;
      types.matcher.Add(t);
      type = t + 1;
    } else if (type == 0 && types.fullMessageArmed) {
      ShowFullTableMessage(io);
      types.fullMessageArmed = false;
    }
    vertices.vtype[v] = type;
    r.Clear().Blanks(10).Integer(v + 1, 3).Integer(type, 3).Blanks(1);
    AppendPosition(r, vertices.frac[v], 9, 5)
        .Fixed(vertices.vr[v] * abcmax, 11, 5)
        .Integer(vertices.nfv[v], 6)
        .Integer(vertices.npv[v], 11)
        .WriteTo(io.listing);
  }
}

void WriteCartesianListing(const DomainCentre& centre,
                           const crystal::DomainVertexTable<double>& vertices, double abcmax,
                           textio::RecordSink& listing) {
  textio::WriteEmptyRecords(listing, 2);
  Record r;
  r.Blanks(10).Text("Vertices of Dir. dom. of ").LeftJustifiedText(centre.symbol, 8).Text(" at");
  AppendPosition(r, centre.position, 9, 5).WriteTo(listing);
  textio::WriteEmptyRecords(listing, 1);
  Record().Blanks(14).Text("type").Blanks(4).Text("Cartesian coordinates").WriteTo(listing);
  for (int v = 0; v < vertices.nv; ++v) {
    Record()
        .Blanks(10)
        .Integer(v + 1, 3)
        .Integer(vertices.vtype[v], 3)
        .Blanks(1)
        .Fixed(vertices.vx[v] * abcmax, 9, 5)
        .Fixed(vertices.vy[v] * abcmax, 9, 5)
        .Fixed(vertices.vz[v] * abcmax, 9, 5)
        .WriteTo(listing);
  }
}

void WriteSummaryListing(const DomainSummary& summary, double abcmax, double abcmax2,
                         textio::RecordSink& screen, textio::RecordSink& listing) {
  const double absoluteVolume = summary.volume * abcmax2 * abcmax;
  struct Line {
    const char* text;
    bool isVolume;
    double real;
    int count;
  };
  const Line lines[] = {
      {"Absolute volume             ", true, absoluteVolume, 0},
      {"Relative volume             ", true, summary.relativeVolume, 0},
      {nullptr, false, 0, 0},
      {"Number of faces             ", false, 0, summary.faces},
      {"Number of vertices          ", false, 0, summary.vertices},
      {"Number of adjacent polyhedra", false, 0, summary.adjacentPolyhedra},
      {nullptr, false, 0, 0},
  };
  textio::WriteEmptyRecords(screen, 2);
  textio::WriteEmptyRecords(listing, 2);
  Record screenLine;
  Record listingLine;
  for (const Line& line : lines) {
    if (line.text == nullptr) {
      textio::WriteEmptyRecords(screen, 1);
      textio::WriteEmptyRecords(listing, 1);
      continue;
    }
    screenLine.Clear().Text(" ").Text(line.text);
    listingLine.Clear().Blanks(10).Text(line.text);
    for (Record* r : {&screenLine, &listingLine}) {
      if (line.isVolume) {
        r->Fixed(line.real, 12, 6);
      } else {
        r->Integer(line.count, 5);
      }
    }
    screenLine.WriteTo(screen);
    listingLine.WriteTo(listing);
  }
}

SymbolCounts CountSymbols(const crystal::NeighbourList<double>& neighbours,
                          const crystal::FaceList<double>& faces,
                          const crystal::DomainVertexTable<double>& vertices) {
  SymbolCounts counts{};
  auto count = [&counts](int symbol, int n) {
    // Sizes beyond the table (more than 120 planes through one vertex) are
    // not counted.
    if (n >= 0 && n < static_cast<int>(counts[symbol].size())) ++counts[symbol][n];
  };
  for (int f = 0; f < std::clamp(faces.nf, 0, crystal::MAXFACE); ++f) {
    count(0, neighbours.nvp[std::clamp(faces.fneighbour[f], 0, crystal::MAXNB - 1)]);
  }
  for (int v = 0; v < vertices.nv; ++v) {
    count(1, vertices.nfv[v]);
    count(2, vertices.npv[v]);
  }
  return counts;
}

void WriteSymbolListing(const SymbolCounts& counts, textio::RecordSink& screen,
                        textio::RecordSink& listing) {
  static const char* const kTitles[3] = {" Face symbol (vertices per face)",
                                         " Vertex symbol 1 (faces per vertex)",
                                         " Vertex symbol 2 (polyhedra per vertex)"};
  Record screenLine;
  Record listingLine;
  for (int s = 0; s < 3; ++s) {
    screenLine.Clear().LeftJustifiedText(kTitles[s], 42);
    listingLine.Clear().Blanks(9).LeftJustifiedText(kTitles[s], 42);
    int onLine = 0;
    for (int n = SYMLIM[s]; n >= 3; --n) {
      if (counts[s][n] <= 0) continue;
      if (onLine == 4) {
        screenLine.WriteTo(screen);
        listingLine.WriteTo(listing);
        screenLine.Clear().Blanks(42);
        listingLine.Clear().Blanks(51);
        onLine = 0;
      }
      screenLine.Integer(counts[s][n], 4).Text("*").Integer(n, 2);
      listingLine.Integer(counts[s][n], 4).Text("*").Integer(n, 2);
      ++onLine;
    }
    screenLine.WriteTo(screen);
    listingLine.WriteTo(listing);
  }
}

void CompleteVertexTypes(VertexTypeTable& types, const crystal::SymmetryBlock<double>& group,
                         double epsx) {
  DistinctImages images;
  for (int t = 0; t < types.ntype; ++t) {
    const Fractional<double> p = types.pos[t];
    Fractional<double> best = p;
    images.Restart(epsx);
    for (int m = 0; m < group.nsym; ++m) {
      // Rotated once per operation; each centring then gives the image as
      // ReducedImage computes it.
      const Fractional<double> rotated = crystal::RotatedBy(p, group, m);
      for (int c = 0; c < group.ncen; ++c) {
        const Fractional<double> q = crystal::ImageOfRotated(rotated, group, m, c, false, epsx);
        if (images.Contains(q)) continue;
        images.Insert(q);
        if (q.x + q.y + q.z < best.x + best.y + best.z) best = q;
      }
    }
    types.tmult[t] = images.Count();
    types.pos[t] = best;
  }
}

void WriteTypeListing(const VertexTypeTable& types, crystal::PlaneType planeType, double abcmax,
                      textio::RecordSink& listing) {
  const bool withDistance = !crystal::PlaneTypeRow(planeType).needsRadii;
  textio::WriteEmptyRecords(listing, 1);
  Record()
      .Blanks(10)
      .Text("Types of vertices occuring in the Dirichlet partition")
      .WriteTo(listing);
  textio::WriteEmptyRecords(listing, 1);
  Record heading1;
  heading1.Blanks(10).Text("type").Blanks(3).Text("multi-").Blanks(4).Text("cell coordinates");
  if (withDistance) {
    heading1.Blanks(5).Text("distance").Blanks(7).Text("number of");
  } else {
    heading1.Blanks(11).Text("number of");
  }
  heading1.WriteTo(listing);
  Record()
      .Blanks(16)
      .Text("plicity")
      .Blanks(withDistance ? 36 : 27)
      .Text("adjacent polyhedra")
      .WriteTo(listing);
  for (int t = 0; t < types.ntype; ++t) {
    Record r;
    r.Blanks(10).Integer(t + 1, 3).Integer(types.tmult[t], 7).Blanks(2);
    AppendPosition(r, types.pos[t], 8, 5);
    if (withDistance) {
      r.Fixed(types.tdist[t] * abcmax, 10, 5).Blanks(9);
    } else {
      r.Blanks(10);
    }
    r.Integer(types.tnadj[t], 3).WriteTo(listing);
  }
  textio::WriteEmptyRecords(listing, 5);
}

void WriteTypeCount(const VertexTypeTable& types, textio::RecordSink& screen) {
  textio::WriteEmptyRecords(screen, 2);
  Record()
      .Text(" Number of symmetrically independent vertices   ")
      .Integer(types.ntype, 3)
      .WriteTo(screen);
}

int VoidFileOrder(const VertexTypeTable& types, std::array<int, crystal::MAXTYPE>& order) {
  const int count = std::clamp(types.ntype, 0, crystal::MAXTYPE);
  const auto first = order.begin();
  const auto last = order.begin() + count;
  std::iota(first, last, 0);
  const auto distance = [&types](int t) { return types.tdist[static_cast<std::size_t>(t)]; };
  const bool comparable = std::none_of(first, last, [&](int t) { return std::isnan(distance(t)); });
  if (comparable) {
    // Largest distance first, equal distances by type number.
    std::sort(first, last, [&](int a, int b) {
      return distance(a) > distance(b) || (distance(a) == distance(b) && a < b);
    });
    return count;
  }
  // A NaN distance compares with nothing: each place takes the first type
  // not yet placed that no later one exceeds, as the distances come.
  std::array<bool, crystal::MAXTYPE> written{};
  for (int k = 0; k < count; ++k) {
    int chosen = -1;
    for (int t = 0; t < count; ++t) {
      if (written[static_cast<std::size_t>(t)]) continue;
      if (chosen < 0 || distance(t) > distance(chosen)) chosen = t;
    }
    written[static_cast<std::size_t>(chosen)] = true;
    order[static_cast<std::size_t>(k)] = chosen;
  }
  return count;
}

}  // namespace atoms
