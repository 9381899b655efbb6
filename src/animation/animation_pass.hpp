#pragma once
// One pass of the path animation: from the name prompt (or the reopening of
// the path file for a repetition) through the header, the dialogue and the
// steps to the end of the pass, where graphics mode is left and the path
// file closed.
#include "animation/animation_state.hpp"
#include "dialogue/flow.hpp"

namespace animation {

// How a pass begins.
enum class PassStart {
  NewData,            // the name prompt
  RepeatWithChanges,  // the same path file: header, group read again, dialogue
  RepeatUnchanged,    // the same path file: header read, group and dialogue kept
};

// " Name of data file ?": end of input ends the pass; otherwise the path
// file is opened (a new name creates an empty file).
crystal::Flow AskFileName(AnimationProgram& program);

// Title, space group and multiplicity from the path file, shown on the
// screen. Flow::EndSection at the end of the file at the title,
// Flow::NewPass at the end of the file where the generator-file name stands
// (back to the name prompt).
crystal::Flow ReadHeader(AnimationProgram& program);

// Graphics on and the step loop over the structure records; the end-of-path
// text and its wait when the path ends (end of file, or MAXSTEP structures).
// A malformed record, a stop or end of input at a step's wait ends the pass
// without that text.
void ShowPath(AnimationProgram& program);

// The whole pass, up to and including the end of the pass.
void RunPass(AnimationProgram& program, PassStart start);

}  // namespace animation
