#pragma once
// The path generator (ruvagen1 ... ruvagen5): writes the PathFile of one
// example, in which the path parameter runs from a start value to an end value
// in equal steps and back, with keys at the start, the turning point and the
// end.
//
// A path that would carry a value that is not a finite number (a parameter
// outside the domain of the example's formula, or 0 steps) is refused before
// anything is written, and the start value, end value and number of steps are
// asked again; the header records are held back until the path is sound.
// The file is written whole beside the file it replaces and takes its place
// only when complete, so a run that stops while writing leaves the old file
// as it was.
#include <cstdint>
#include <optional>

#include "paths/path_examples.hpp"
#include "paths/program_io.hpp"
#include "records/path_file.hpp"

namespace paths {

// The answers that define the path.
struct PathRange {
  float PSTART = 0;
  float PEND = 0;
  std::int32_t NSTEP = 0;
};

// The structure at step i (0 to NSTEP) of the path: p = i DELTA + PSTART, the
// dependent values from p, a as a length.
PathStructure<float> StructureAtStep(const PathExample& example, float PSTART, float DELTA,
                                     std::int64_t i);

// Why a path cannot be written.
struct PathRefusal {
  enum class Reason {
    NoSteps,         // NSTEP is 0
    ParameterRange,  // the parameter itself is no finite number (PEND - PSTART overflows)
    OutsideDomain,   // the formula has no finite value at the parameter
  } reason;
  float parameter = 0;  // the parameter value of the first step that fails
};

// Checks every structure of the path; none when all nine values of every
// step are finite (a negative NSTEP has no step and is sound).
std::optional<PathRefusal> CheckPath(const PathExample& example, const PathRange& range);

// Writes the 2 NSTEP + 1 StructureRecords of the path: forward from PSTART,
// then back, keys at the first, turning and last record, each key followed by
// an empty caption.
void WritePath(textio::RecordSink& file, const PathExample& example, const PathRange& range);

// The whole program: banner, file name, title, the path values, the file.
void PathGenerator(const PathExample& example, ProgramIo io);

}  // namespace paths
