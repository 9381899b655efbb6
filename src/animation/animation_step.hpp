#pragma once
// One step of the path animation: the Dirichlet domain of the path's atom in
// the structure just read is constructed, the guaranteed delay waited out
// (automatic mode, from the second step on), the domain drawn, ENTER awaited
// (step mode or a key structure) and the time stamp taken from which the
// next delay counts. A stop ends the step before the delay and the drawing,
// its message over the previous picture.
#include <cstdint>
#include <string_view>

#include "animation/guaranteed_delay.hpp"
#include "drawing/picture.hpp"
#include "drawing/step_picture.hpp"
#include "geometry/domain_tables.hpp"
#include "geometry/limits.hpp"
#include "geometry/metric.hpp"
#include "geometry/projection_frame.hpp"
#include "geometry/symmetry.hpp"
#include "platform/screen.hpp"
#include "records/path_file.hpp"
#include "textio/record_stream.hpp"

namespace animation {

// The tables of a step, owned by the program for the whole run and refilled
// at every step.
struct StepTables {
  crystal::MetricBlock<double> metric;
  crystal::CellAtomList<double, crystal::MAXMULT> cell;  // the images of the one atom
  crystal::ProjectionFrame<double> frame;
  crystal::DomainConstruction<double> domain;
  crystal::PictureFaces<double> faces;
  crystal::PictureLayout layout;
};

// Where a step talks and draws.
struct StepIo {
  textio::RecordSource& keyboard;
  textio::RecordSink& screen;  // the console: stop messages and the neighbour warning
  platform::Screen& graphics;
  platform::TimeOfDay& clock;
};

// The values of the pass that every step uses.
struct StepPass {
  std::string_view title;  // 50 characters
  std::int32_t mult;       // multiplicity of the atom's Wyckoff position
  const crystal::SymmetryBlock<double>& group;
  crystal::Fractional<double> u, v;  // vectors to the right and downward
  crystal::StepProjection projection;         // shears of the kind of projection, scale
  bool automatic;                    // continuation 0: the guaranteed delay, no ENTER waits
  std::int32_t delay;                // the guaranteed delay in hundredths of a second
};

// The structure of the step as read from the path file.
struct StepRecord {
  paths::PathStructure<double>& values;  // a made positive; x, y, z are reduced in place
  bool key;                              // a key structure: caption, panel and ENTER wait
  std::string_view caption;              // 50 characters
  std::int32_t istep;                    // 1 for the first structure of the pass
};

enum class StepOutcome {
  Done,        // the domain is drawn: on with the next structure
  Stopped,     // a stop message was shown and acknowledged: the pass ends
  EndOfInput,  // end of input at the ENTER wait: the pass ends
};

// `t0` is the time stamp of the last drawing in automatic mode, read for the
// delay and set after the drawing (only in automatic mode).
StepOutcome AnimationStep(const StepIo& io, const StepPass& pass, const StepRecord& record,
                          StepTables& tables, std::int32_t& t0);

}  // namespace animation
