/*
 * RecordingScreen appends one ScreenCall per Screen call to the public `calls` vector, in call
 * order: integer arguments become doubles in `values`, the bool argument goes to `flag` and the
 * text is copied. Besides that list, only EnterGraphics and LeaveGraphics change state, and
 * InGraphics reports which of them came last. operator<< prints a call for test diagnostics.
 */
#include "platform/screen_recording.hpp"

#include <ostream>

namespace platform {

namespace {

const char* OpName(ScreenCall::Op op) {
  switch (op) {
    case ScreenCall::Op::EnterGraphics:
      return "EnterGraphics";
    case ScreenCall::Op::LeaveGraphics:
      return "LeaveGraphics";
    case ScreenCall::Op::SetBackgroundColour:
      return "SetBackgroundColour";
    case ScreenCall::Op::SetTextColour:
      return "SetTextColour";
    case ScreenCall::Op::SetDrawColour:
      return "SetDrawColour";
    case ScreenCall::Op::SetLineStyle:
      return "SetLineStyle";
    case ScreenCall::Op::ClearScreen:
      return "ClearScreen";
    case ScreenCall::Op::SetWindow:
      return "SetWindow";
    case ScreenCall::Op::SetTextPosition:
      return "SetTextPosition";
    case ScreenCall::Op::OutputText:
      return "OutputText";
    case ScreenCall::Op::MoveTo:
      return "MoveTo";
    case ScreenCall::Op::LineTo:
      return "LineTo";
    case ScreenCall::Op::DrawRectangle:
      return "DrawRectangle";
    case ScreenCall::Op::FillEllipse:
      return "FillEllipse";
  }
  // Reached only for an Op value outside the enumerators, since every enumerator returns inside
  // the switch.
  return "?";
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const ScreenCall& call) {
  // All four values are printed, including unused ones, which stay zero: SetDrawColour(15) prints
  // "SetDrawColour(15, 0, 0, 0)". A false flag prints nothing, so only a true one shows.
  out << OpName(call.op) << "(" << call.values[0] << ", " << call.values[1] << ", "
      << call.values[2] << ", " << call.values[3] << (call.flag ? ", true" : "");
  // OutputText("hi") prints "OutputText(0, 0, 0, 0, "hi")".
  if (call.op == ScreenCall::Op::OutputText) out << ", \"" << call.text << "\"";
  return out << ")";
}

void RecordingScreen::EnterGraphics() {
  // Nothing rejects a repeated call: entering twice records two EnterGraphics calls and leaves
  // inGraphics_ true.
  inGraphics_ = true;
  calls.push_back({ScreenCall::Op::EnterGraphics});
}

void RecordingScreen::LeaveGraphics() {
  inGraphics_ = false;
  calls.push_back({ScreenCall::Op::LeaveGraphics});
}

void RecordingScreen::SetBackgroundColour(int colour) {
  calls.push_back({ScreenCall::Op::SetBackgroundColour, {double(colour)}});
}

void RecordingScreen::SetTextColour(int colour) {
  calls.push_back({ScreenCall::Op::SetTextColour, {double(colour)}});
}

void RecordingScreen::SetDrawColour(int colour) {
  calls.push_back({ScreenCall::Op::SetDrawColour, {double(colour)}});
}

void RecordingScreen::SetLineStyle(unsigned pattern) {
  // Any unsigned pattern up to 2^32 - 1 converts to double exactly, so equal patterns still
  // compare equal.
  calls.push_back({ScreenCall::Op::SetLineStyle, {double(pattern)}});
}

void RecordingScreen::ClearScreen() { calls.push_back({ScreenCall::Op::ClearScreen}); }

void RecordingScreen::SetWindow(bool yUpward, double x1, double y1, double x2, double y2) {
  // The coordinates keep their argument order and yUpward goes in `flag`, so operator== also
  // compares the direction of the mapping.
  calls.push_back({ScreenCall::Op::SetWindow, {x1, y1, x2, y2}, yUpward});
}

void RecordingScreen::SetTextPosition(int row, int column) {
  calls.push_back({ScreenCall::Op::SetTextPosition, {double(row), double(column)}});
}

void RecordingScreen::OutputText(std::string_view text) {
  // The text is copied into a std::string, so the record outlives the caller's buffer; values stay
  // zero and flag false.
  calls.push_back({ScreenCall::Op::OutputText, {}, false, std::string(text)});
}

void RecordingScreen::MoveTo(double x, double y) {
  calls.push_back({ScreenCall::Op::MoveTo, {x, y}});
}

void RecordingScreen::LineTo(double x, double y) {
  calls.push_back({ScreenCall::Op::LineTo, {x, y}});
}

void RecordingScreen::DrawRectangle(bool filled, double x1, double y1, double x2, double y2) {
  calls.push_back({ScreenCall::Op::DrawRectangle, {x1, y1, x2, y2}, filled});
}

void RecordingScreen::FillEllipse(bool filled, double x1, double y1, double x2, double y2) {
  calls.push_back({ScreenCall::Op::FillEllipse, {x1, y1, x2, y2}, filled});
}

}  // namespace platform
