/*
 * Asks for the plot scale of an atom's domain and hands the domain to DrawDomain when the scale is
 * large enough, and asks whether the coordination polyhedron is wanted. Both readers report end of
 * input rather than throwing it.
 */
#include "atoms/drawing_offers.hpp"

#include <cstdint>

#include "dialogue/plot_question.hpp"
#include "dialogue/questions.hpp"
#include "geometry/settings.hpp"
#include "textio/free_format.hpp"
#include "textio/records.hpp"

namespace crystal {
namespace {

// The plot question and its answer; only end of input is handled.
textio::ReadStatus AskDomainPlotScale(textio::RecordSource& keyboard, textio::RecordSink& display,
                                      double& scale) {
  WritePlotQuestion(display);
  return textio::ReadFreeFormat(keyboard, {&scale}, textio::Handling::EndOfInput);
}

}  // namespace

Flow OfferDomainDrawing(platform::Screen& screen, textio::RecordSource& keyboard,
                        textio::RecordSink& display, textio::RecordSink& listing,
                        const DomainDrawingSubject& subject) {
  double scale = 0;
  // End of input at the question ends the section before anything is written to the listing.
  if (AskDomainPlotScale(keyboard, display, scale) == textio::ReadStatus::EndOfInput) {
    return Flow::EndSection;
  }
  // The negated test also declines a NaN answer, so 0, any negative scale and any scale up to epsX
  // give Flow::Next with no listing line and no drawing.
  if (!(scale > kAtomProgram.epsX)) return Flow::Next;
  WritePlotScaleLine(listing, scale);

  // Only the end-of-input result of the drawing ends the section; any other end of DrawDomain
  // gives Flow::Next.
  if (DrawDomain(screen, keyboard, subject, scale, kAtomProgram.epsP) == DrawingEnd::EndOfInput) {
    return Flow::EndSection;
  }
  return Flow::Next;
}

bool OfferCoordPolyhedron(textio::RecordSource& keyboard, textio::RecordSink& screen) {
  // One empty record separates the question from the output before it.
  textio::WriteEmptyRecords(screen, 1);
  return AskYesNo(keyboard, screen, " Coordination polyhedron of this atom ?");
}

}  // namespace crystal
