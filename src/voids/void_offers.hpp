#pragma once
// The loop over the voids of a pass: each void is shown (with its mark when
// it lies inside an earlier void's coordination polyhedron) and offered; for
// a chosen void its Dirichlet domain is built and its coordination polyhedron
// listed, drawn on request and used to mark later voids.
#include "dialogue/flow.hpp"
#include "textio/record_stream.hpp"
#include "voids/void_list.hpp"
#include "voids/void_state.hpp"

namespace voids {

// The void's name and position, and its mark, on the screen.
void ShowVoid(textio::RecordSink& screen, const VoidList& voids, int n);

// " Coordination polyhedron of this void ?": true for any answer but 0.
bool AskForVoidPolyhedron(textio::RecordSource& keyboard, textio::RecordSink& screen);

// The voids in file order. A stop in a void's domain ends the loop (the
// later voids are not offered) and gives EndSection.
crystal::Flow OfferVoids(VoidProgram& program);

}  // namespace voids
