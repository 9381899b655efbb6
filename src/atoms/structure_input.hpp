#pragma once
// The structure input of one pass of the atom program, step by step: title,
// space group, lattice constants, atom records and plane type. In keyboard
// mode every answer goes to the crystal file as it is given; in file mode the
// crystal file is read instead. Each step reports whether the pass goes on.
// All steps but the plane type are the shared ones of the structure dialogue,
// with the atom program's settings, listing header and radii in the internal
// length unit.
#include <string>

#include "dialogue/flow.hpp"
#include "dialogue/structure_dialogue.hpp"
#include "geometry/metric.hpp"
#include "geometry/plane_type.hpp"
#include "geometry/structure.hpp"
#include "geometry/symmetry.hpp"

namespace atoms {

// The streams of the structure input; the driver opens the files. The void
// file receives the cations.
using StructureInputIo = crystal::StructureInputIo;

// Title and listing header. End of input at the keyboard gives EndSection.
crystal::Flow ReadTitle(const StructureInputIo& io, std::string& title);

// The space group (generator file named at the keyboard or by the crystal
// file). End of input at the keyboard name gives NewPass.
crystal::Flow ReadStructureSpaceGroup(const StructureInputIo& io,
                                      crystal::SymmetryBlock<double>& group);

// Lattice constants, their listing and the metric set-up. End of input or a
// malformed number at the keyboard gives EndSection; so does a lattice that
// forms no cell, after a message on the screen and in the listing.
crystal::Flow ReadLatticeConstants(const StructureInputIo& io,
                                   crystal::LatticeConstants<double>& lattice,
                                   crystal::MetricBlock<double>& metric);

// What ended the atom list when it did not end normally.
using AtomInputStop = crystal::AtomInputStop;

// The atom records: cations to the void file, framework atoms reduced,
// listed, stored and expanded into the cell (emptied first) with the
// multiplicity check. At most MAXASYM lines are taken; a further line stops
// the pass. In keyboard mode the end of the list writes the end record.
AtomInputStop ReadAtomRecords(const StructureInputIo& io,
                              const crystal::SymmetryBlock<double>& group,
                              const crystal::MetricBlock<double>& metric,
                              crystal::AsymmetricUnit<double>& unit,
                              crystal::CellAtomList<double>& cell);

// The plane type and its listing line. A number that names no plane type is
// asked again at the keyboard (each answer is written to the crystal file as
// typed) or passed over in the crystal file, whose end then fails as at any
// record. End of input at the keyboard gives EndSection.
crystal::Flow ReadPlaneType(const StructureInputIo& io, crystal::PlaneType& planeType);

}  // namespace atoms
