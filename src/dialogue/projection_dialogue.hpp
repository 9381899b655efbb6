#pragma once
// The projection questions of a pass: the plane of projection, the two
// vectors when no lattice plane is chosen, and the projection listing.
#include "dialogue/flow.hpp"
#include "geometry/metric.hpp"
#include "geometry/projection_frame.hpp"
#include "geometry/settings.hpp"
#include "textio/record_stream.hpp"

namespace crystal {

// The plane-of-projection question and, for any answer but 1, 2 or 3, the
// two vectors. End of input at either read gives EndSection; a malformed
// answer is not handled (throws textio::Failure).
template <typename Real>
Flow AskPlaneOfProjection(textio::RecordSource& keyboard, textio::RecordSink& screen,
                          Fractional<Real>& u, Fractional<Real>& v);

// The projection listing: the two vectors as typed and the normal (row 3 of wmat).
template <typename Real>
void WriteProjectionListing(textio::RecordSink& listing, const ProjectionFrame<Real>& frame);

struct ProjectionIo {
  textio::RecordSource& keyboard;
  textio::RecordSink& screen;
  textio::RecordSink& listing;
};

// The projection step of a pass: the question, the frame and its listing.
// Vectors that span no plane are refused with a short message and the
// question is asked again.
template <typename Real>
Flow ChooseProjection(const ProjectionIo& io, const MetricBlock<Real>& metric,
                      const Settings<Real>& settings, ProjectionFrame<Real>& frame);

}  // namespace crystal
