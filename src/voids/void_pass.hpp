#pragma once
// One pass of the void program: the steps from the file-name prompt to the
// last void, each a function that says whether the pass goes on.
#include "dialogue/flow.hpp"
#include "voids/void_state.hpp"

namespace voids {

// The per-pass values back to their start: puckering limit 0.2 Angstrom, to
// be asked at the first coordination polyhedron.
void RestartPass(VoidProgram& program);

// The steps of one pass in order, stopping at the first that does not say
// Flow::Next; Flow::Next when all of them ran.
crystal::Flow RunPass(VoidProgram& program);

}  // namespace voids
