#pragma once
// The dialogue of the atom and the void program around their passes: the
// banner, the general control parameters asked once per run, and the restart
// loop with the end section after every pass, where end of input ends the
// program and any number starts the next pass. The two programs differ in
// their name, the description in the banner, the real type of the control
// parameters and the empty records a restart writes to the ListingFile.
// The projection-parameter question is the path animation's too.
#include <functional>
#include <span>
#include <string_view>

#include "dialogue/flow.hpp"
#include "geometry/constants.hpp"
#include "platform/text_file.hpp"
#include "textio/record_stream.hpp"

namespace crystal {

// The general control parameters of a run (the built-in ones until the user
// changes them) and the constants they are worked out with.
template <typename Real>
struct ControlParameters {
  Real PI = 0;
  Real DEG2RAD = 0;
  // The answers to the projection-parameter question; 0 until answered, so a
  // value left out of the answer counts 0.
  Real PANGLE = 0;
  Real PFACT = 0;
  // The shears of the inclined projection.
  Real PROJX = static_cast<Real>(kDefaultShearX);
  Real PROJY = static_cast<Real>(kDefaultShearY);
  // The solid-angle limit: typed in percent of the full sphere, kept in
  // steradian after the control parameters.
  float OMLIM = 0.5f;
};

// What the run of the atom program and of the void program differ in.
struct RunVariant {
  std::string_view programName;                   // "ZETO95"
  std::span<const std::string_view> description;  // the banner's records after the name
  int listingRecordsOnRestart;  // empty records to the open ListingFile before a restarted pass
};

// The streams of the dialogue around the passes.
struct RunDialogueIo {
  textio::RecordSource& keyboard;
  textio::RecordSink& screen;
  platform::TextFile& listing;      // open over the passes; closed when the program ends
  platform::TextFile& crystalFile;  // the files of a pass, closed when it ends
  platform::TextFile& voidFile;
};

// The start-up values: pi, degrees to radians, the solid-angle limit 0.5.
template <typename Real>
void StartUp(ControlParameters<Real>& parameters);

// The program name, the description, the lines of this re-creation and the
// hint how to end the program.
void ShowBanner(textio::RecordSink& screen, const RunVariant& variant);

// " Do you want to change general control parameters ?": 0 keeps the
// built-in parameters; any other answer asks the projection parameters and
// the solid-angle limit. The limit is then turned into steradian.
template <typename Real>
void AskControlParameters(textio::RecordSource& keyboard, textio::RecordSink& screen,
                          ControlParameters<Real>& parameters);

// The shears of the inclined projection that an angle and a reduction factor give.
template <typename Real>
struct ProjectionShears {
  Real x = 0;
  Real y = 0;
};

// The projection angle (degrees) and the reduction factor of the inclined
// projection into `angle` and `factor` (a value left out of the answer keeps
// what it holds), and the shears they give. The texts name the built-in
// parameters, whatever the shears hold.
template <typename Real>
ProjectionShears<Real> AskProjectionParameters(textio::RecordSource& keyboard,
                                               textio::RecordSink& screen, Real deg2rad,
                                               Real& angle, Real& factor);

// The passes of a run: `runPass` again and again; a pass that ends in
// Flow::NewPass starts the next one at once, any other end goes through the
// end section, where end of input ends the loop. The files of a pass are
// closed after it (in the end section before its answer is read), the
// ListingFile when the loop ends.
void RunPasses(const RunDialogueIo& io, const RunVariant& variant,
               const std::function<Flow()>& runPass);

// The whole run of the atom or the void program: start-up, banner, the
// control parameters (asked once), then the passes.
template <typename Real>
void RunAnalysis(const RunDialogueIo& io, const RunVariant& variant,
                 ControlParameters<Real>& parameters, const std::function<Flow()>& runPass);

}  // namespace crystal
