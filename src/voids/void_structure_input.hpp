#pragma once
// The structure input of one pass of the void program, step by step: title,
// space group, lattice constants and atom lines, all in single precision. In
// keyboard mode every answer goes to the crystal file as it is given, and the
// typed voids go to the void file; in file mode the crystal file is read and
// nothing is written. Each step reports whether the pass goes on.
#include <string>

#include "crystal/flow.hpp"
#include "crystal/metric.hpp"
#include "crystal/stops.hpp"
#include "crystal/structure.hpp"
#include "crystal/symmetry.hpp"
#include "platform/text_file.hpp"
#include "textio/record_stream.hpp"

namespace voids {

// The streams of the structure input; the driver opens the files.
struct StructureInputIo {
  textio::RecordSource& keyboard;
  textio::RecordSink& screen;
  textio::RecordSink& listing;
  platform::TextFile& crystalFile;  // written in keyboard mode, read in file mode
  platform::TextFile& voidFile;     // receives the typed voids (keyboard mode)
  bool keyin;                       // keyboard mode
};

// Title and listing header. End of input at the keyboard gives EndSection.
crystal::Flow ReadTitle(const StructureInputIo& io, std::string& title);

// The space group (generator file named at the keyboard or by the crystal
// file). End of input at the keyboard name gives NewPass.
crystal::Flow ReadStructureSpaceGroup(const StructureInputIo& io,
                                      crystal::SymmetryBlock<float>& group);

// Lattice constants, their listing and the metric set-up. End of input or a
// malformed number at the keyboard gives EndSection; so does a lattice that
// forms no cell, after a message on the screen and in the listing.
crystal::Flow ReadLatticeConstants(const StructureInputIo& io,
                                   crystal::LatticeConstants<float>& lattice,
                                   crystal::MetricBlock<float>& metric);

// The start of the atom list: the cell emptied, the instructions (keyboard
// mode) and the "Atoms :" record of the listing.
void StartAtomList(const StructureInputIo& io, crystal::AsymmetricUnit<float>& unit,
                   crystal::CellAtomList<float>& cell);

// What ended the atom list when it did not end normally.
struct AtomInputStop {
  crystal::StopKind kind = crystal::StopKind::None;
  int generated = 0;  // the two counts of the wrong-count stop
  int expected = 0;
};

// The atom lines up to the end of the list: each reduced and listed; voids
// (label 0) written to the void file in keyboard mode and otherwise dropped;
// framework atoms stored and expanded into the cell with the multiplicity
// check. At most MAXASYM lines are taken; a further line stops the pass. In
// keyboard mode the end of the list writes the end records.
AtomInputStop ReadAtomLines(const StructureInputIo& io, const crystal::SymmetryBlock<float>& group,
                            crystal::AsymmetricUnit<float>& unit,
                            crystal::CellAtomList<float>& cell);

}  // namespace voids
