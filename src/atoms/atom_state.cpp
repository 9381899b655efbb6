/*
 * Sets up the program state; when no graphics screen is given, it creates, owns and draws on a
 * recording screen.
 */
#include "atoms/atom_state.hpp"

#include "platform/screen_recording.hpp"

namespace atoms {

AtomProgram::AtomProgram(ProgramIo programIo) : io(programIo), graphics_(programIo.graphics) {
  if (graphics_ == nullptr) {
    ownScreen_ = std::make_unique<platform::RecordingScreen>();
    graphics_ = ownScreen_.get();
  }
}

}  // namespace atoms
