#pragma once
// One pass of the atom program: the steps from the file-name prompt to the
// last atom, each a function that says whether the pass goes on.
#include "atoms/atom_state.hpp"
#include "dialogue/flow.hpp"
#include "geometry/neighbours.hpp"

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

// The structure input: title, space group (end of input at the name gives
// NewPass), lattice constants, atom records (their stops end the pass),
// plane type.
crystal::Flow ReadTitleStep(AtomProgram& program);
crystal::Flow ReadSpaceGroupStep(AtomProgram& program);
crystal::Flow ReadLatticeStep(AtomProgram& program);
crystal::Flow ReadAtomsStep(AtomProgram& program);
crystal::Flow ReadPlaneTypeStep(AtomProgram& program);
// Plane of projection, frame and its listing.
crystal::Flow ChooseProjectionStep(AtomProgram& program);
// " Do you want to get Cartesian coordinates of vertices printed ?"
crystal::Flow AskCartesianStep(AtomProgram& program);
// What the construction of atom `ia`'s domain reads of the structure.
crystal::ConstructionInput<double> ConstructionInputOf(const StructureTables& tables, int ia);
// The Dirichlet domain of every framework atom in input order.
crystal::Flow AtomLoopStep(AtomProgram& program);
// After the last atom: the vertex types listed, counted on the screen and
// appended to the VoidFile, which is then closed.
crystal::Flow VertexTypesStep(AtomProgram& program);

// The steps of one pass in order, stopping at the first that does not say
// Flow::Next; Flow::Next when all of them ran.
crystal::Flow RunPass(AtomProgram& program);

}  // namespace atoms
