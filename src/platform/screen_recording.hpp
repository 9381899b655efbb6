#pragma once
// A screen that records every call with its arguments, in order, for tests
// that check exactly what a drawing asks of the screen.
#include <array>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "platform/screen.hpp"

namespace platform {

struct ScreenCall {
  enum class Op {
    EnterGraphics,
    LeaveGraphics,
    SetBackgroundColour,
    SetTextColour,
    SetDrawColour,
    SetLineStyle,
    ClearScreen,
    SetWindow,
    SetTextPosition,
    OutputText,
    MoveTo,
    LineTo,
    DrawRectangle,
    FillEllipse,
  };
  ScreenCall(Op op, std::array<double, 4> values = {}, bool flag = false, std::string text = {})
      : op(op), values(values), flag(flag), text(std::move(text)) {}

  Op op;
  // The numeric arguments in their order: colour, pattern, row and column,
  // or the coordinates.
  std::array<double, 4> values;
  // yUpward of SetWindow, filled of DrawRectangle and FillEllipse.
  bool flag;
  // The text of OutputText.
  std::string text;

  friend bool operator==(const ScreenCall&, const ScreenCall&) = default;
};

// For test diagnostics.
std::ostream& operator<<(std::ostream& out, const ScreenCall& call);

class RecordingScreen final : public Screen {
 public:
  void EnterGraphics() override;
  void LeaveGraphics() override;
  void SetBackgroundColour(int colour) override;
  void SetTextColour(int colour) override;
  void SetDrawColour(int colour) override;
  void SetLineStyle(unsigned pattern) override;
  void ClearScreen() override;
  void SetWindow(bool yUpward, double x1, double y1, double x2, double y2) override;
  void SetTextPosition(int row, int column) override;
  void OutputText(std::string_view text) override;
  void MoveTo(double x, double y) override;
  void LineTo(double x, double y) override;
  void DrawRectangle(bool filled, double x1, double y1, double x2, double y2) override;
  void FillEllipse(bool filled, double x1, double y1, double x2, double y2) override;
  bool InGraphics() const override { return inGraphics_; }

  std::vector<ScreenCall> calls;

 private:
  bool inGraphics_ = false;
};

}  // namespace platform
