#pragma once
// PNG files of the screen's pictures with a palette of the picture's own
// colours: the pictures have a few dozen to a few hundred colours (the
// palette's sixteen and the smoothed edges of the text), so one byte or less
// per pixel holds them exactly. Indices take 1, 2, 4 or 8 bits, the fewest
// that hold the colour count. A picture with more than 256 colours is not
// encoded here.
#include <zlib.h>

#include <cstdint>
#include <vector>

namespace platform {

// An image of 0x??RRGGBB pixels (the top byte is ignored), rows `stride`
// bytes apart.
struct PixelImage {
  const unsigned char* data = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
};

// Keeps its buffers and the deflate state from one picture to the next.
class PalettedPngEncoder {
 public:
  static constexpr int kMaxColours = 256;

  PalettedPngEncoder();
  ~PalettedPngEncoder();
  PalettedPngEncoder(const PalettedPngEncoder&) = delete;
  PalettedPngEncoder& operator=(const PalettedPngEncoder&) = delete;

  // The whole PNG file of `image` in `png`; false (and `png` empty) when the
  // image has more than 256 colours, is empty, or deflate fails.
  bool Encode(const PixelImage& image, std::vector<unsigned char>& png);

 private:
  // Maps every pixel to its palette index; false beyond 256 colours.
  bool IndexPixels(const PixelImage& image);
  // Rows of packed indices, each after its filter byte (0: none).
  void PackRows(int width, int height, int bits);
  bool Deflate();

  z_stream stream_{};
  bool streamReady_ = false;
  std::vector<std::uint32_t> palette_;
  std::vector<unsigned char> indices_;
  std::vector<unsigned char> rows_;
  std::vector<unsigned char> compressed_;
};

}  // namespace platform
