#pragma once
// The picture of one step of the path animation: the domain drawing of the
// path's atom with the title in row 1 and, when the step waits for ENTER, the
// caption of a key structure in row 2, the values of the structure in a
// panel at column 2 and "Press ENTER to continue" in row 29. No symbols,
// vectors, axis glyph or scale are shown.
#include <string_view>

#include "drawing/picture.hpp"
#include "platform/screen.hpp"
#include "records/path_file.hpp"

namespace crystal {

// What the step picture shows besides the faces.
struct StepPictureTexts {
  std::string_view title;    // 50 characters
  std::string_view caption;  // 50 characters; shown only for a key structure
  bool key = false;
  bool waits = false;  // step mode or a key structure: the panel and the ENTER line
  // The values of the structure: a made positive, x, y, z reduced into the cell.
  const paths::PathStructure<double>& values;
};

// Fills `layout` (emptied first, its storage kept) with the texts of the
// step picture.
void LayOutStepPicture(const StepPictureTexts& texts, PictureLayout& layout);

// The projection of the picture.
struct StepProjection {
  double shearX = 0;
  double shearY = 0;
  double scale = 0;  // cm per length unit of the path file, as typed
  double eps = 0;    // faces within eps of edge-on are not drawn
};

// Clears the screen and draws the picture; graphics mode, background, text
// colour and plot window are those set for the pass.
void DrawStepPicture(platform::Screen& screen, const PictureFaces<double>& faces,
                     const PictureLayout& layout, const StepProjection& projection);

}  // namespace crystal
