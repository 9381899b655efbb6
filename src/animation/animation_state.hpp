#pragma once
// What ruvazeto works on.
//
// The state is split by lifetime: RunState lives for the whole run;
// DialogueSettings are asked at every pass that runs the dialogue and kept
// for a repetition without changes; PassState is read at every pass.
#include <array>
#include <cstdint>
#include <string>

#include "animation/animation_step.hpp"
#include "animation/guaranteed_delay.hpp"
#include "geometry/constants.hpp"
#include "geometry/symmetry.hpp"
#include "geometry/vec.hpp"
#include "platform/clock.hpp"
#include "platform/screen.hpp"
#include "platform/text_file.hpp"
#include "records/path_file.hpp"
#include "textio/record_stream.hpp"

namespace animation {

// The console, the graphics screen and the clock the program works with.
struct AnimationIo {
  textio::RecordSource& keyboard;
  textio::RecordSink& screen;
  platform::Screen& graphics;
  platform::TimeOfDay& clock;
  platform::FileSystem& files;  // the data directories
};

// The guaranteed delay at start, in hundredths of a second.
inline constexpr std::int32_t kStartDelay = 20;
// Structure records drawn at most in one pass.
inline constexpr std::int32_t MAXSTEP = 10000;

// Set at start, kept over all passes.
struct RunState {
  double PI = 0;
  double DEG2RAD = 0;
  std::int32_t IDELAY = kStartDelay;
  // Shears of the orthogonal (element 0, always 0) and the inclined projection.
  std::array<double, 2> SHEARX = {0, crystal::kDefaultShearX};
  std::array<double, 2> SHEARY = {0, crystal::kDefaultShearY};
  // The answers to the projection-parameter question; 0 until answered.
  double PANGLE = 0;
  double PFACT = 0;
  // Clock reading at the end of the last drawing in automatic mode.
  std::int32_t T0 = 0;
  // The space group; a repetition without changes keeps it.
  crystal::SymmetryBlock<double> group;
};

// The answers of the dialogue. A repetition without changes keeps them; a
// value left out of an answer (a null value or a slash) keeps the one before.
struct DialogueSettings {
  crystal::Fractional<double> U{};  // points to the right
  crystal::Fractional<double> V{};  // points downward
  std::int32_t KPROJ = 1;           // 2 inclined; any other value orthogonal
  double SCALE = 0;                 // cm per length unit of the path file
  std::int32_t ICONT = 0;           // 0 automatic, any other value step by step
};

// Read at every pass.
struct PassState {
  std::string FNAME;  // 8 characters
  platform::TextFile pathFile;
  std::string TITLE;  // 50 characters
  std::int32_t MULT = 0;
  // The current structure record; its caption is that of the last key structure.
  paths::PathEntry<double> entry;
};

// Everything the program works on; one for the whole run.
struct AnimationProgram {
  explicit AnimationProgram(AnimationIo programIo) : io(programIo) {}
  AnimationIo io;
  RunState run;
  DialogueSettings dialogue;
  PassState pass;
  StepTables tables;
};

}  // namespace animation
