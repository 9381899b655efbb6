#pragma once
// The stop messages shared by the three analysis programs, and the warning of
// the plane cutting. A stop reports a capacity that would be exceeded or a
// structure that cannot be processed; it is written to the listing (where the
// program has one) and to the screen, in the order each stop prescribes, and
// followed by an ENTER wait that does not handle end of input.
#include "geometry/stop_kind.hpp"
#include "textio/record_stream.hpp"

namespace crystal {

// Where a stop message goes and how it waits.
struct StopOutput {
  textio::RecordSink& screen;
  textio::RecordSource& keyboard;
  textio::RecordSink* listing = nullptr;  // none in the path animation
  // The void program shows " Press ENTER" also after the wrong-count message.
  bool pressEnterAfterWrongCount = false;
};

// Shows (and lists) the stop message of `kind` and waits for ENTER.
// `generated` and `expected` are the two counts of the wrong-count stop.
void ShowStop(StopKind kind, const StopOutput& out, int generated = 0, int expected = 0);

// The warning "More than 200 neighbours are needed": listing form first (when
// there is a listing), then the screen form; no wait.
void ShowNeighbourWarning(const StopOutput& out);

}  // namespace crystal
