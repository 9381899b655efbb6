#pragma once
// The screen as picture files, for runs without a display: every finished
// picture is written as a PNG (paletted, see png_paletted.hpp) into plots/ below a base directory (the current
// directory in a program run). A picture is finished at the wait that ends
// it (FinishPicture, called before the console reads), when the screen is
// cleared and when graphics mode ends, each time only when something was
// drawn since the last file. Files are numbered on from the highest number
// already there (plots/picture-0001.png, ...), so no earlier picture is
// overwritten; each file's name is told on the message stream (standard
// error in a program run). A picture that cannot be written is reported
// there too and the drawing goes on.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/png_paletted.hpp"
#include "platform/screen_raster.hpp"

namespace platform {

class PictureFileScreen final : public RasterScreen {
 public:
  PictureFileScreen(std::filesystem::path baseDirectory, std::ostream& messages);
  ~PictureFileScreen() override;

  // Writes the picture when in graphics mode and something was drawn since
  // the last file.
  void FinishPicture();

 protected:
  void BeforeClear() override;
  void Changed(const PixelRect& area) override;
  void Leaving() override;

 private:
  void WritePicture();
  bool WritePng(std::FILE* file);

  std::filesystem::path directory_;
  std::ostream& messages_;
  bool unsaved_ = false;
  PalettedPngEncoder encoder_;
  std::vector<unsigned char> png_;
};

// The number after the highest "picture-<number>.png" in `directory` (1 when
// there is none, or no such directory).
std::int64_t NextPictureNumber(const std::filesystem::path& directory);

// "picture-0001.png" for 1.
std::string PictureFileName(std::int64_t number);

}  // namespace platform
