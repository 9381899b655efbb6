#include "animation/animation_pass.hpp"

#include "animation/animation_dialogue.hpp"
#include "dialogue/space_group_dialogue.hpp"
#include "drawing/picture.hpp"
#include "geometry/settings.hpp"
#include "textio/free_format.hpp"
#include "textio/records.hpp"

namespace animation {

using crystal::Flow;
using textio::Handling;
using textio::ReadStatus;

namespace {

constexpr int kEndOfPathRow = 30;
constexpr int kEndOfPathColumn = 2;

void OpenPathFile(platform::FileSystem& files, PassState& pass) {
  pass.pathFile.Open(files, paths::kPathDirectory, pass.FNAME);
}

void ShowTitle(textio::RecordSink& screen, const std::string& title) {
  textio::WriteEmptyRecords(screen, 1);
  textio::Record().Blanks(1).Text(title).WriteTo(screen);
}

void ShowMultiplicity(textio::RecordSink& screen, std::int32_t mult) {
  textio::Record().Text(" Multiplicity of Wyckoff position : ").Integer(mult, 4).WriteTo(screen);
}

// A repetition without changes: the three header records read again, the
// group record discarded; nothing shown. No end of file or malformed number
// is handled.
void ReadHeaderAgain(PassState& pass) {
  std::string groupName;
  paths::ReadTitleRecord(pass.pathFile, pass.TITLE, Handling::None);
  paths::ReadSpaceGroupRecord(pass.pathFile, groupName, Handling::None);
  paths::ReadMultiplicityRecord(pass.pathFile, pass.MULT, Handling::None);
}

// The reopening of the path file of the pass before.
Flow ReopenPathFile(AnimationProgram& program) {
  OpenPathFile(program.io.files, program.pass);
  return Flow::Next;
}

// The opening (the name prompt, or the reopening) and the header; when the
// header ends where the generator-file name stands, again from the name
// prompt.
Flow OpenWithHeader(AnimationProgram& program, PassStart start) {
  bool reopen = start == PassStart::RepeatWithChanges;
  for (;;) {
    const Flow opened = reopen ? ReopenPathFile(program) : AskFileName(program);
    if (opened == Flow::EndSection) return Flow::EndSection;
    const Flow header = ReadHeader(program);
    if (header != Flow::NewPass) return header;
    reopen = false;
  }
}

Flow BeginPass(AnimationProgram& program, PassStart start) {
  if (start == PassStart::RepeatUnchanged) {
    ReopenPathFile(program);
    ReadHeaderAgain(program.pass);
    return Flow::Next;
  }
  if (OpenWithHeader(program, start) == Flow::EndSection) return Flow::EndSection;
  return RunDialogue(program);
}

// The values of the pass that every step uses.
StepPass StepPassOf(const AnimationProgram& program) {
  const DialogueSettings& dialogue = program.dialogue;
  const int k = ShearIndex(dialogue.KPROJ);
  return StepPass{
      .title = program.pass.TITLE,
      .mult = program.pass.MULT,
      .group = program.run.group,
      .u = dialogue.U,
      .v = dialogue.V,
      .projection = {.shearX = program.run.SHEARX[k],
                     .shearY = program.run.SHEARY[k],
                     .scale = dialogue.SCALE,
                     .eps = crystal::kAnimationProgram.epsP},
      .automatic = dialogue.ICONT == 0,
      .delay = program.run.IDELAY,
  };
}

// What a structure record leads to.
enum class RecordFlow {
  NextRecord,
  EndOfPath,  // end of file: the end-of-path text
  EndOfPass,  // a malformed record, a stop, end of input at the step's wait: no text
};

// One structure record (with the caption of a key structure) and its step.
RecordFlow RunStep(AnimationProgram& program, const StepPass& pass, std::int32_t istep) {
  paths::PathEntry<double>& entry = program.pass.entry;
  const ReadStatus status = paths::ReadPathEntry(program.pass.pathFile, entry, Handling::Both);
  if (status == ReadStatus::EndOfInput) return RecordFlow::EndOfPath;
  if (status == ReadStatus::Malformed) return RecordFlow::EndOfPass;
  if (entry.key) entry.structure.a = -entry.structure.a;
  const AnimationIo& io = program.io;
  const StepOutcome outcome = AnimationStep({io.keyboard, io.screen, io.graphics, io.clock}, pass,
                                            {entry.structure, entry.key, entry.caption, istep},
                                            program.tables, program.run.T0);
  return outcome == StepOutcome::Done ? RecordFlow::NextRecord : RecordFlow::EndOfPass;
}

// Over the last drawing; the wait handles no end of input.
void ShowEndOfPath(const AnimationIo& io) {
  io.graphics.SetTextPosition(kEndOfPathRow, kEndOfPathColumn);
  io.graphics.OutputText("Ende - end - fin - finito - konec");
  textio::WaitForEnter(io.keyboard, Handling::None);
}

// Graphics mode is left even when the pass never entered it; closing a path
// file that is not open does nothing.
void EndPass(AnimationProgram& program) {
  program.io.graphics.LeaveGraphics();
  program.pass.pathFile.Close();
}

}  // namespace

Flow AskFileName(AnimationProgram& program) {
  textio::WriteEmptyRecords(program.io.screen, 1);
  program.io.screen.WriteRecord(" Name of data file ?");
  if (textio::ReadText(program.io.keyboard, paths::kNameLength, program.pass.FNAME,
                       Handling::EndOfInput) == ReadStatus::EndOfInput) {
    return Flow::EndSection;
  }
  OpenPathFile(program.io.files, program.pass);
  return Flow::Next;
}

Flow ReadHeader(AnimationProgram& program) {
  PassState& pass = program.pass;
  textio::RecordSink& screen = program.io.screen;
  if (paths::ReadTitleRecord(pass.pathFile, pass.TITLE, Handling::EndOfInput) ==
      ReadStatus::EndOfInput) {
    return Flow::EndSection;
  }
  ShowTitle(screen, pass.TITLE);
  const crystal::SpaceGroupIo groupIo{.nameSource = crystal::GroupNameSource::PathFileRecord,
                                      .names = pass.pathFile,
                                      .screen = screen,
                                      .files = program.io.files,
                                      .echo = nullptr,
                                      .listing = nullptr};
  if (crystal::ReadSpaceGroup(groupIo, crystal::kAnimationProgram, program.run.group) ==
      crystal::SpaceGroupResult::EndOfInput) {
    return Flow::NewPass;
  }
  paths::ReadMultiplicityRecord(pass.pathFile, pass.MULT, Handling::None);
  ShowMultiplicity(screen, pass.MULT);
  return Flow::Next;
}

void ShowPath(AnimationProgram& program) {
  crystal::EnterDrawingGraphics(program.io.graphics);
  const StepPass pass = StepPassOf(program);
  for (std::int32_t istep = 1; istep <= MAXSTEP; ++istep) {
    const RecordFlow flow = RunStep(program, pass, istep);
    if (flow == RecordFlow::EndOfPass) return;
    if (flow == RecordFlow::EndOfPath) break;
  }
  ShowEndOfPath(program.io);
}

void RunPass(AnimationProgram& program, PassStart start) {
  if (BeginPass(program, start) == Flow::Next) ShowPath(program);
  EndPass(program);
}

}  // namespace animation
