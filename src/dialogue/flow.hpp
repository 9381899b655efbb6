#pragma once
// What a step of a dialogue tells its caller.

namespace crystal {

enum class Flow {
  Next,        // go on with the next step
  EndSection,  // the pass ends: go to the end section (or end menu)
  NewPass,     // the pass is abandoned: start the next pass at the file-name prompt
};

}  // namespace crystal
