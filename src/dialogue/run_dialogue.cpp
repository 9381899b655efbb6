/*
 * Drives one run of the atom or the void program. StartUp sets the constants and the 0.5 percent
 * limit, and ShowBanner writes the heading. AskControlParameters may replace the projection shears
 * and the limit, then converts the limit to steradian. RunPasses repeats the caller's pass until
 * end of input at the end section. The control parameters are asked once and shared by every pass
 * of the run. The files of a pass are closed after each pass, and the ListingFile only after the
 * last one.
 */
#include "dialogue/run_dialogue.hpp"

#include <cmath>
#include <cstdint>
#include <string>

#include "dialogue/questions.hpp"
#include "textio/free_format.hpp"
#include "textio/records.hpp"

namespace crystal {

using textio::Handling;
using textio::ReadStatus;

namespace {

// Percent of the full sphere to steradian.
constexpr float kPercentToSteradian = kFullSphere / 100.0f;

enum class EndAnswer { Restart, Finish };

// 0 keeps the built-in parameters; any other answer asks for new ones.
bool AskWhetherToChange(textio::RecordSource& keyboard, textio::RecordSink& screen) {
  textio::WriteEmptyRecords(screen, 2);
  return AskYesNo(keyboard, screen, " Do you want to change general control parameters ?");
}

void AskSolidAngleLimit(textio::RecordSource& keyboard, textio::RecordSink& screen, float& limit) {
  screen.WriteRecord(" Default value of the limit for the spatial angle ");
  screen.WriteRecord(
      " corresponding to a neighbour in the coordination polyhedron :  0.5  percent");
  screen.WriteRecord(" Give new value.");
  // The limit is read in percent, as the prompt says. The conversion to steradian happens in
  // AskControlParameters, whether or not this question was asked.
  textio::ReadFreeFormat(keyboard, {&limit}, Handling::None);
}

void ClosePassFiles(const RunDialogueIo& io) {
  io.crystalFile.Close();
  io.voidFile.Close();
}

// The ListingFile stays open: the next pass may continue it, after the empty
// records that a restart writes.
EndAnswer EndSection(const RunDialogueIo& io, const RunVariant& variant) {
  textio::WriteEmptyRecords(io.screen, 2);
  io.screen.WriteRecord(" END " + std::string(variant.programName) +
                        ",    give  strg+z  for termination");
  textio::Record().Blanks(27).Text("0  for restart").WriteTo(io.screen);
  // The pass files are closed before the answer is read, so they are also closed when end of input
  // ends the program here.
  ClosePassFiles(io);
  std::int32_t answer = 0;
  const ReadStatus status = textio::ReadFreeFormat(io.keyboard, {&answer}, Handling::EndOfInput);
  // Any status other than end of input restarts, whatever number was typed.
  if (status == ReadStatus::EndOfInput) return EndAnswer::Finish;
  // These empty records separate the next pass in the listing; their count comes from the variant.
  if (io.listing.IsOpen()) textio::WriteEmptyRecords(io.listing, variant.listingRecordsOnRestart);
  return EndAnswer::Restart;
}

}  // namespace

template <typename Real>
void StartUp(ControlParameters<Real>& parameters) {
  parameters.PI = kPi<Real>;
  // DEG2RAD is derived in Real from PI, so it has the precision of the instantiation.
  parameters.DEG2RAD = parameters.PI / 180;
  // This resets the limit to 0.5 percent. AskControlParameters relies on it, because it scales
  // OMLIM once per call.
  parameters.OMLIM = 0.5f;
}

void ShowBanner(textio::RecordSink& screen, const RunVariant& variant) {
  screen.WriteRecord(" " + std::string(variant.programName));
  textio::WriteEmptyRecords(screen, 1);
  for (const std::string_view record : variant.description) screen.WriteRecord(record);
  screen.WriteRecord("    Re-created for Linux as part of a package of nine");
  screen.WriteRecord("    console programs for the geometry of crystal structures");
  screen.WriteRecord("    (Dirichlet domains, voids, paths of structures)");
  textio::WriteEmptyRecords(screen, 1);
  screen.WriteRecord(" Give  strg+z  for termination");
}

template <typename Real>
void AskControlParameters(textio::RecordSource& keyboard, textio::RecordSink& screen,
                          ControlParameters<Real>& parameters) {
  if (AskWhetherToChange(keyboard, screen)) {
    const ProjectionShears<Real> shears = AskProjectionParameters(
        keyboard, screen, parameters.DEG2RAD, parameters.PANGLE, parameters.PFACT);
    parameters.PROJX = shears.x;
    parameters.PROJY = shears.y;
    AskSolidAngleLimit(keyboard, screen, parameters.OMLIM);
  }
  // This runs on both paths, so OMLIM is in steradian from here on. For example, 0.5 percent
  // becomes 0.5 × 4π / 100 ≈ 0.0628 sr. A second call without StartUp would scale the limit twice.
  parameters.OMLIM = parameters.OMLIM * kPercentToSteradian;
}

template <typename Real>
ProjectionShears<Real> AskProjectionParameters(textio::RecordSource& keyboard,
                                               textio::RecordSink& screen, Real deg2rad,
                                               Real& angle, Real& factor) {
  screen.WriteRecord(" Default values of the parameters for inclined projection of polyhedra :");
  screen.WriteRecord("    projection angle    30 degrees,");
  screen.WriteRecord("    reduction factor    0.3 .");
  screen.WriteRecord(" Give new values.");
  textio::ReadFreeFormat(keyboard, {&angle, &factor}, Handling::None);
  // The shears are the sine and the negated cosine of the angle in radians, times the factor. With
  // 30 degrees and 0.3 they come to x = 0.15 and y ≈ -0.260.
  return {std::sin(angle * deg2rad) * factor, -std::cos(angle * deg2rad) * factor};
}

void RunPasses(const RunDialogueIo& io, const RunVariant& variant,
               const std::function<Flow()>& runPass) {
  for (;;) {
    const Flow flow = runPass();
    // A NewPass skips the end section: only the pass files are closed, and the next pass starts at
    // once.
    if (flow == Flow::NewPass) {
      ClosePassFiles(io);
      continue;
    }
    // Every other Flow value goes through the end section, which also closes the pass files.
    if (EndSection(io, variant) == EndAnswer::Finish) break;
  }
  // Reached only after end of input at the end section.
  io.listing.Close();
}

template <typename Real>
void RunAnalysis(const RunDialogueIo& io, const RunVariant& variant,
                 ControlParameters<Real>& parameters, const std::function<Flow()>& runPass) {
  StartUp(parameters);
  ShowBanner(io.screen, variant);
  AskControlParameters(io.keyboard, io.screen, parameters);
  RunPasses(io, variant, runPass);
}

// These are explicit instantiations for float and double; the templates are defined only in this
// file. AskProjectionParameters is instantiated on its own because the header offers it to callers
// besides AskControlParameters.
#define CRYSTAL_RUN_DIALOGUE_INSTANCES(Real)                                           \
  template void RunAnalysis<Real>(const RunDialogueIo&, const RunVariant&,             \
                                  ControlParameters<Real>&, const std::function<Flow()>&); \
  template void StartUp<Real>(ControlParameters<Real>&);                               \
  template void AskControlParameters<Real>(textio::RecordSource&, textio::RecordSink&, \
                                           ControlParameters<Real>&);                  \
  template ProjectionShears<Real> AskProjectionParameters<Real>(                       \
      textio::RecordSource&, textio::RecordSink&, Real, Real&, Real&);
CRYSTAL_RUN_DIALOGUE_INSTANCES(float)
CRYSTAL_RUN_DIALOGUE_INSTANCES(double)
#undef CRYSTAL_RUN_DIALOGUE_INSTANCES

}  // namespace crystal
