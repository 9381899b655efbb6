#pragma once
// What kavo95 works on.
//
// The state is split by lifetime: RunState lives for the whole run and is
// kept over all passes; PassState is set up again at every restart; the
// tables belong to the run and are refilled by every pass.
#include <string>

#include "dialogue/coord_dialogue.hpp"
#include "dialogue/run_dialogue.hpp"
#include "geometry/coord_hull.hpp"
#include "geometry/domain_tables.hpp"
#include "geometry/face_table.hpp"
#include "geometry/metric.hpp"
#include "geometry/projection_frame.hpp"
#include "geometry/structure.hpp"
#include "geometry/symmetry.hpp"
#include "platform/text_file.hpp"
#include "textio/record_stream.hpp"
#include "voids/void_domain.hpp"
#include "voids/void_list.hpp"

namespace platform {
class Screen;
}

namespace voids {

// The console the program talks to and the screen it draws on.
struct ProgramIo {
  textio::RecordSource& keyboard;
  textio::RecordSink& screen;
  platform::Screen& graphics;
  platform::FileSystem& files;  // the data directories
};

// Set once, kept over all passes: the control parameters and the ListingFile.
struct RunState : crystal::ControlParameters<float> {
  // The ListingFile stays open through the end section; a pass under the
  // same name (letter case ignored) continues it.
  platform::TextFile listing;
  std::string listingName;  // the name it was opened under
};

// Set up again at every restart.
struct PassState {
  std::string FNAME;  // 8 characters: names the ListingFile, CrystalFile and VoidFile
  bool KEYIN = true;  // keyboard input (the CrystalFile is written), else file input
  std::string TITLE;  // 50 characters
  platform::TextFile crystalFile;
  platform::TextFile voidFile;
  crystal::PuckeringLimit puckering;  // in Angstrom; asked at the first polyhedron
};

// The tables of the run, refilled by every pass (and every void).
struct VoidTables {
  crystal::SymmetryBlock<float> group;
  crystal::LatticeConstants<float> lattice;
  crystal::MetricBlock<float> metric;
  crystal::AsymmetricUnit<float> unit;  // framework atoms only
  crystal::CellAtomList<float> cell;
  crystal::ProjectionFrame<float> frame;
  VoidList voids;
  DomainTables domain;  // the current void's domain, built in double
  crystal::FaceTable faceTable;
  crystal::PolyhedronContext polyhedron;
  crystal::HullFaces hull;
};

// Everything the steps of the program work on; one for the whole run.
struct VoidProgram {
  explicit VoidProgram(ProgramIo programIo) : io(programIo) {}
  ProgramIo io;
  RunState run;
  PassState pass;
  VoidTables tables;
};

}  // namespace voids
