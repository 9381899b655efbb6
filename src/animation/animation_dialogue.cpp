/*
 * Asks, in a fixed order, for the plane of projection, the kind of projection, the scale and the
 * continuation, and stores the answers in the program's DialogueSettings and RunState. An inclined
 * projection may also ask for new shear parameters. Automatic continuation may also ask for a new
 * delay. Only the plane question and the scale question can end the section.
 */
#include "animation/animation_dialogue.hpp"

#include <cstdint>

#include "dialogue/projection_dialogue.hpp"
#include "dialogue/questions.hpp"
#include "dialogue/run_dialogue.hpp"
#include "geometry/projection_frame.hpp"
#include "textio/free_format.hpp"
#include "textio/records.hpp"

namespace animation {

using crystal::Flow;
using textio::Handling;
using textio::ReadStatus;

namespace {

// The KPROJ answer that selects the inclined shears, kept in slot 1 of SHEARX and SHEARY;
// ShearIndex sends every other answer to slot 0.
constexpr std::int32_t kInclined = 2;

void AskKindOfProjection(const AnimationIo& io, DialogueSettings& dialogue) {
  textio::WriteEmptyRecords(io.screen, 2);
  io.screen.WriteRecord(" Kind of projection ?");
  io.screen.WriteRecord("    1 = orthogonal");
  io.screen.WriteRecord("    2 = inclined");
  // Handling::None: end of input here is not turned into Flow::EndSection, unlike at the scale
  // question.
  textio::ReadFreeFormat(io.keyboard, {&dialogue.KPROJ}, Handling::None);
}

// 0 keeps the shears; any other answer asks for new parameters.
bool AskWhetherToChangeParameters(const AnimationIo& io) {
  textio::WriteEmptyRecords(io.screen, 1);
  return crystal::AskYesNo(io.keyboard, io.screen, " Do you want to change projection parameters ?");
}

// The shears of the inclined projection from the user's angle and factor.
void AskProjectionParameters(const AnimationIo& io, RunState& run) {
  // The shears come from the run's DEG2RAD, PANGLE and PFACT; only slot 1 is overwritten, so the
  // orthogonal shears in slot 0 are left as they were.
  const crystal::ProjectionShears<double> shears =
      crystal::AskProjectionParameters(io.keyboard, io.screen, run.DEG2RAD, run.PANGLE, run.PFACT);
  run.SHEARX[1] = shears.x;
  run.SHEARY[1] = shears.y;
}

void ChooseKindOfProjection(AnimationProgram& program) {
  AskKindOfProjection(program.io, program.dialogue);
  // An answer of 1, or any value other than 2, skips the parameter question; the pass then uses
  // the slot-0 shears.
  if (program.dialogue.KPROJ != kInclined) return;
  if (AskWhetherToChangeParameters(program.io)) AskProjectionParameters(program.io, program.run);
}

Flow AskScale(const AnimationIo& io, DialogueSettings& dialogue) {
  textio::WriteEmptyRecords(io.screen, 1);
  io.screen.WriteRecord(" Give scale factor [cm/Angstrom]");
  const ReadStatus status =
      textio::ReadFreeFormat(io.keyboard, {&dialogue.SCALE}, Handling::EndOfInput);
  // End of input at the scale ends the section before the continuation question is asked.
  return status == ReadStatus::EndOfInput ? Flow::EndSection : Flow::Next;
}

void AskContinuation(const AnimationIo& io, DialogueSettings& dialogue) {
  textio::WriteEmptyRecords(io.screen, 1);
  io.screen.WriteRecord(" Continuation :");
  io.screen.WriteRecord("     0 = automatically");
  io.screen.WriteRecord("     1 = step by step");
  textio::ReadFreeFormat(io.keyboard, {&dialogue.ICONT}, Handling::None);
}

// 0 keeps the delay in force; any other value, a negative one too, replaces it.
void AskDelay(const AnimationIo& io, RunState& run) {
  textio::WriteEmptyRecords(io.screen, 1);
  io.screen.WriteRecord(" Each drawing is stopped for a minimal amount of time.");
  textio::Record()
      .Text(" The current value for this guaranteed delay is ")
      .Integer(run.IDELAY, 4)
      .Text(" hundredth of a second. Give")
      .WriteTo(io.screen);
  io.screen.WriteRecord("      0           if you want to keep it,");
  io.screen.WriteRecord("      new value   if you want to change.");
  std::int32_t delay = 0;
  textio::ReadFreeFormat(io.keyboard, {&delay}, Handling::None);
  // With IDELAY 10, an answer of 0 keeps 10; an answer of -5 sets IDELAY to -5.
  if (delay != 0) run.IDELAY = delay;
}

void ChooseContinuation(AnimationProgram& program) {
  AskContinuation(program.io, program.dialogue);
  // The delay is asked only for automatic continuation (ICONT 0); any other answer skips it.
  if (program.dialogue.ICONT == 0) AskDelay(program.io, program.run);
}

}  // namespace

int ShearIndex(std::int32_t kproj) { return kproj == kInclined ? 1 : 0; }

Flow RunDialogue(AnimationProgram& program) {
  DialogueSettings& dialogue = program.dialogue;
  // End of input here returns before the kind of projection is asked.
  if (crystal::AskPlaneOfProjection(program.io.keyboard, program.io.screen, dialogue.U,
                                    dialogue.V) == Flow::EndSection) {
    return Flow::EndSection;
  }
  ChooseKindOfProjection(program);
  if (AskScale(program.io, dialogue) == Flow::EndSection) return Flow::EndSection;
  ChooseContinuation(program);
  return Flow::Next;
}

}  // namespace animation
