#pragma once
// What zeto95 offers after an atom's domain: its drawing, and the
// coordination polyhedron.
#include "dialogue/flow.hpp"
#include "drawing/domain_picture.hpp"
#include "platform/screen.hpp"
#include "textio/record_stream.hpp"

namespace crystal {

// The domain drawing of an atom: the plot question, and for a scale above
// EPSX (1e-7) the listing line and the two pictures. Flow::Next when the drawing is
// declined or shown, Flow::EndSection on end of input at the question or at
// a picture's wait. A malformed answer throws textio::Failure.
Flow OfferDomainDrawing(platform::Screen& screen, textio::RecordSource& keyboard,
                        textio::RecordSink& display, textio::RecordSink& listing,
                        const DomainDrawingSubject& subject);

// The question after an atom's domain: true when the coordination polyhedron
// is wanted (any answer but 0).
bool OfferCoordPolyhedron(textio::RecordSource& keyboard, textio::RecordSink& screen);

}  // namespace crystal
