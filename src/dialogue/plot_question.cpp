/*
 * Writes the plot question to the screen and the chosen scale to the listing; the two overloads
 * share one template, so each precision formats its own value.
 */
#include "dialogue/plot_question.hpp"

#include "textio/free_format.hpp"
#include "textio/records.hpp"

namespace crystal {

void WritePlotQuestion(textio::RecordSink& display) {
  textio::WriteEmptyRecords(display, 1);
  display.WriteRecord(" If you want to plot, give scale factor [cm/Angstrom]");
  display.WriteRecord("                      otherwise give 0");
}

namespace {

// The scale is written 5 wide with 2 decimals, so a scale of 1.5 appears as " 1.50".
template <typename Real>
void WritePlotScaleRecord(textio::RecordSink& listing, Real scale) {
  textio::WriteEmptyRecords(listing, 1);
  textio::Record()
      .Blanks(9)
      .Text(" Plot scale factor ")
      .Fixed(scale, 5, 2)
      .Text(" cm/Angstrom")
      .WriteTo(listing);
}

}  // namespace

void WritePlotScaleLine(textio::RecordSink& listing, double scale) {
  WritePlotScaleRecord(listing, scale);
}

void WritePlotScaleLine(textio::RecordSink& listing, float scale) {
  WritePlotScaleRecord(listing, scale);
}

}  // namespace crystal
