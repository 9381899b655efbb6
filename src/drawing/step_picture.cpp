/*
 * Lays out the texts of one animation-step picture and draws it through the shared DrawPicture.
 * LayOutStepPicture refills a reusable layout. The title is always written; only a waiting step
 * adds the key caption, the nine-value panel and the ENTER line. DrawStepPicture passes the step's
 * shears, scale and tolerance to DrawPicture, so graphics mode and the plot window must already be
 * set.
 */
#include "drawing/step_picture.hpp"

#include <array>
#include <string>
#include <utility>

#include "textio/number_layout.hpp"
#include "textio/records.hpp"

namespace crystal {

namespace {

constexpr int kTextColumn = 2;
constexpr int kTitleRow = 1;
constexpr int kCaptionRow = 2;
constexpr int kEnterRow = 29;
constexpr int kTitleWidth = 50;
constexpr int kCaptionWidth = 50;
constexpr int kPanelWidth = 7;

// A group of three values of the panel, one below the other.
struct PanelGroup {
  int firstRow;
  int decimals;
  // Pointers to members, so one loop can read any three fields of a structure.
  std::array<double paths::PathStructure<double>::*, 3> values;
};

// Rows 10–12 hold a, b, c with 4 decimals, rows 14–16 alpha, beta, gamma with 3, and rows 18–20 x,
// y, z with 5, each group followed by a blank row.
constexpr std::array<PanelGroup, 3> kPanel = {{
    {10,
     4,
     {&paths::PathStructure<double>::a, &paths::PathStructure<double>::b,
      &paths::PathStructure<double>::c}},
    {14,
     3,
     {&paths::PathStructure<double>::alpha, &paths::PathStructure<double>::beta,
      &paths::PathStructure<double>::gamma}},
    {18,
     5,
     {&paths::PathStructure<double>::x, &paths::PathStructure<double>::y,
      &paths::PathStructure<double>::z}},
}};

void AddText(PictureLayout& layout, int row, std::string text) {
  layout.texts.push_back({row, kTextColumn, crystal::kTextColour, std::move(text)});
}

void AddValuePanel(const paths::PathStructure<double>& values, PictureLayout& layout) {
  for (const PanelGroup& group : kPanel) {
    for (int i = 0; i < 3; ++i) {
      // values.*group.values[i] reads the member that the pointer names from this structure.
      AddText(layout, group.firstRow + i,
              textio::FormatFixed(values.*group.values[i], kPanelWidth, group.decimals));
    }
  }
}

}  // namespace

void LayOutStepPicture(const StepPictureTexts& texts, PictureLayout& layout) {
  // Clearing keeps the vector's storage, so a layout reused across steps does not reallocate. The
  // axis glyph is switched off because step pictures show none.
  layout.texts.clear();
  layout.axisGlyph = false;
  AddText(layout, kTitleRow, textio::LeftField(texts.title, kTitleWidth));
  // A step that does not wait shows only the title.
  if (!texts.waits) return;
  if (texts.key) AddText(layout, kCaptionRow, textio::LeftField(texts.caption, kCaptionWidth));
  AddValuePanel(texts.values, layout);
  AddText(layout, kEnterRow, "Press ENTER to continue");
}

void DrawStepPicture(platform::Screen& screen, const PictureFaces<double>& faces,
                     const PictureLayout& layout, const StepProjection& projection) {
  DrawPicture(screen, faces, layout, projection.shearX, projection.shearY,
                       projection.scale, projection.eps);
}

}  // namespace crystal
