#pragma once
// The question before a drawing and the listing's record of its scale.
#include "textio/record_stream.hpp"

namespace crystal {

// The plot question on the screen: an empty record, " If you want to plot,
// give scale factor [cm/Angstrom]" and "                      otherwise give 0".
void WritePlotQuestion(textio::RecordSink& display);

// The listing's record of a drawing: an empty record, then 9 blanks,
// " Plot scale factor ", the scale 5 wide with 2 decimals and " cm/Angstrom".
void WritePlotScaleLine(textio::RecordSink& listing, double scale);
void WritePlotScaleLine(textio::RecordSink& listing, float scale);

}  // namespace crystal
