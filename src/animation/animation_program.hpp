#pragma once
// The path animation ruvazeto: start-up, banner, then passes over a path
// file, each from the opening (or reopening) of the file through the
// projection and continuation dialogue and the steps to the end menu, where
// end of input ends the program.
#include "animation/animation_state.hpp"

namespace animation {

// The whole program; returns when the user gives end of input at the end
// menu. Unhandled end of input, malformed answers and files that cannot be
// opened throw textio::Failure.
void PathAnimation(AnimationIo io);

}  // namespace animation
