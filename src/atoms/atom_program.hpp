#pragma once
// The atom program zeto95: start-up, banner, the control parameters asked once
// per run, then the restart loop with one pass per structure, each ending in
// the end section, where end of input ends the program and any number starts
// the next pass.
#include "atoms/atom_state.hpp"

namespace atoms {

// The whole program; returns when the user ends it at the end section.
// Unhandled end of input, malformed numbers and files that cannot be opened
// throw textio::Failure.
void AtomDomainAnalysis(ProgramIo io);

}  // namespace atoms
