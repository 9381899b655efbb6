#pragma once
// The projection and continuation dialogue of a pass: plane of projection
// (and the two vectors), kind of projection (and its parameters), scale,
// continuation (and the guaranteed delay).
#include "animation/animation_state.hpp"
#include "dialogue/flow.hpp"

namespace animation {

// The questions in their order. Flow::EndSection on end of input at the
// plane-of-projection, vector or scale question; end of input at any other
// question and a malformed answer anywhere throw textio::Failure.
crystal::Flow RunDialogue(AnimationProgram& program);

// The index into SHEARX and SHEARY of a kind of projection: the inclined
// shears for 2, the orthogonal ones for every other value.
int ShearIndex(std::int32_t kproj);

}  // namespace animation
