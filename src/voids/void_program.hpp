#pragma once
// The void program kavo95: start-up, banner, the control parameters asked
// once per run, then the restart loop with one pass per structure, each
// ending in the end section, where end of input ends the program and any
// number starts the next pass. Every real of the program is single precision.
#include "voids/void_state.hpp"

namespace voids {

// The whole program; returns when the user ends it at the end section.
// Unhandled end of input, malformed numbers and files that cannot be opened
// throw textio::Failure.
void VoidDomainAnalysis(ProgramIo io);

}  // namespace voids
