#pragma once
// One pass of the atom program: the steps from the file-name prompt to the
// last atom, each a function that says whether the pass goes on.
#include "atoms/atom_program.hpp"
#include "crystal/flow.hpp"

namespace atoms {

// The per-pass values back to their start: puckering limit 0.2, to be asked.
void RestartPass(PassState& pass);

// " Name of data files ?": end of input goes to the end section.
crystal::Flow AskFileName(AtomProgram& program);
// The ListingFile "zetoprnt\" + FNAME: continued when it is still open under
// the same name, else the open one is closed and this one opened.
crystal::Flow OpenListingFile(AtomProgram& program);
// Keyboard (0) or file (any other number) input; opens the CrystalFile.
crystal::Flow AskInputMode(AtomProgram& program);

// The steps of one pass in order, stopping at the first that does not say
// Flow::Next; Flow::Next when all of them ran.
crystal::Flow RunPass(AtomProgram& program);

}  // namespace atoms
