#pragma once
// What zeto95 works on.
//
// The state is split by lifetime: RunState lives for the whole run and is
// kept over all passes; PassState is set up again at every restart. Steps of
// a pass are functions of the AtomProgram that return crystal::Flow.
#include <cstdint>
#include <string>

#include "atoms/vertex_types.hpp"
#include "dialogue/coord_dialogue.hpp"
#include "dialogue/run_dialogue.hpp"
#include "geometry/coord_hull.hpp"
#include "geometry/constants.hpp"
#include "geometry/domain_tables.hpp"
#include "geometry/face_table.hpp"
#include "geometry/metric.hpp"
#include "geometry/plane_type.hpp"
#include "geometry/projection_frame.hpp"
#include "geometry/structure.hpp"
#include "geometry/symmetry.hpp"
#include "platform/screen.hpp"
#include "platform/text_file.hpp"
#include "textio/record_stream.hpp"

namespace atoms {

// The console the program talks to and the screen it draws on.
struct ProgramIo {
  textio::RecordSource& keyboard;
  textio::RecordSink& screen;
  platform::FileSystem& files;  // the data directories
  platform::Screen& graphics;
};

// Set once, kept over all passes: the control parameters and the ListingFile.
struct RunState : crystal::ControlParameters<double> {
  // The ListingFile stays open through the end section; a pass under the
  // same name (letter case ignored) continues it.
  platform::TextFile listing;
  std::string listingName;  // the name it was opened under, blank-padded as typed
};

// Set up again at every restart.
struct PassState {
  std::string FNAME;  // 8 characters: names the ListingFile, CrystalFile and VoidFile
  bool KEYIN = true;  // keyboard input (the CrystalFile is written), else file input
  platform::TextFile crystalFile;
  platform::TextFile voidFile;
  crystal::PuckeringLimit puckering;  // in Angstrom; asked at the first polyhedron
  std::int32_t ICART = 0;  // only 1 asks for the Cartesian coordinates of the vertices
};

// The tables of one structure and of the domain being built. They belong to
// the program for the whole run and are refilled by every pass.
struct StructureTables {
  std::string TITLE = std::string(50, ' ');
  crystal::SymmetryBlock<double> group;
  crystal::LatticeConstants<double> lattice;
  crystal::MetricBlock<double> metric;
  crystal::AsymmetricUnit<double> unit;
  crystal::CellAtomList<double> cell;
  crystal::PlaneType IPTYPE = crystal::PlaneType::Bisecting;
  crystal::ProjectionFrame<double> frame;
  crystal::DomainConstruction<double> domain;
  crystal::FaceTable faceTable;
  crystal::PolyhedronContext polyhedron;
  crystal::HullFaces hull;
  VertexTypeTable types;
};

// Everything the steps of the program work on; one for the whole run.
struct AtomProgram {
  explicit AtomProgram(ProgramIo programIo) : io(programIo) {}
  ProgramIo io;
  RunState run;
  PassState pass;
  StructureTables tables;
};

}  // namespace atoms
