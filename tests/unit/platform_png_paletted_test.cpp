// Paletted PNG files hold exactly the picture's pixels: each file is decoded
// again by cairo and compared pixel for pixel with the image it was made
// from, for pictures needing 1, 2, 4 and 8 bits per index (row widths that do
// not fill their last byte among them), for a drawn screen picture written
// through the picture-file back-end, and for a picture of more than 256
// colours, which goes to cairo's RGB writer.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/png_paletted.hpp"
#include "platform/screen_picture_files.hpp"
#include "test_support.hpp"

namespace {

namespace fs = std::filesystem;

std::uint32_t PixelAt(cairo_surface_t* surface, int x, int y) {
  std::uint32_t pixel;
  std::memcpy(&pixel,
              cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface) +
                  4 * x,
              sizeof pixel);
  return pixel & 0xFFFFFF;
}

// The number of pixels of `expected` that the decoded `decoded` does not
// reproduce (all of them when the sizes differ or it did not decode).
int DifferingPixels(cairo_surface_t* expected, cairo_surface_t* decoded) {
  const int width = cairo_image_surface_get_width(expected);
  const int height = cairo_image_surface_get_height(expected);
  if (cairo_surface_status(decoded) != CAIRO_STATUS_SUCCESS ||
      cairo_image_surface_get_width(decoded) != width ||
      cairo_image_surface_get_height(decoded) != height) {
    return width * height;
  }
  int differing = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) differing += PixelAt(expected, x, y) != PixelAt(decoded, x, y);
  return differing;
}

struct ByteReader {
  const std::vector<unsigned char>& bytes;
  std::size_t at = 0;
};

cairo_status_t ReadBytes(void* closure, unsigned char* data, unsigned int length) {
  auto* reader = static_cast<ByteReader*>(closure);
  if (reader->at + length > reader->bytes.size()) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, reader->bytes.data() + reader->at, length);
  reader->at += length;
  return CAIRO_STATUS_SUCCESS;
}

cairo_surface_t* Decode(const std::vector<unsigned char>& png) {
  ByteReader reader{png};
  return cairo_image_surface_create_from_png_stream(ReadBytes, &reader);
}

// An RGB24 image whose pixel (x, y) has the colour `colour(x, y)`.
cairo_surface_t* MakeImage(int width, int height, const std::function<std::uint32_t(int, int)>& colour) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_surface_flush(surface);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The top byte is not part of the colour.
      const std::uint32_t pixel = colour(x, y) | (static_cast<std::uint32_t>(x * 7 + y) << 24);
      std::memcpy(cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface) +
                      4 * x,
                  &pixel, sizeof pixel);
    }
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}

platform::PixelImage PixelsOf(cairo_surface_t* surface) {
  return {cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
          cairo_image_surface_get_height(surface), cairo_image_surface_get_stride(surface)};
}

TEST(PalettedPng, DecodesToTheSamePixelsWithTheFewestIndexBits) {
  struct Case {
    const char* what;
    int width, height;
    std::uint32_t colours;  // colour k is k * 0x010305 + 0x203040, pixels cycle through them
    int bits;
  };
  const Case cases[] = {
      {"one colour", 640, 480, 1, 1},
      {"two colours, 13 columns", 13, 7, 2, 1},
      {"four colours, 3 columns", 3, 5, 4, 2},
      {"five colours", 21, 4, 5, 4},
      {"sixteen colours, 641 columns", 641, 3, 16, 4},
      {"seventeen colours", 37, 11, 17, 8},
      {"256 colours", 64, 8, 256, 8},
  };
  platform::PalettedPngEncoder encoder;  // one encoder for all: its buffers are reused
  for (const Case& c : cases) {
    cairo_surface_t* image = MakeImage(c.width, c.height, [&](int x, int y) {
      return ((static_cast<std::uint32_t>(x * 3 + y * 5 + x * y) % c.colours) * 0x010305u + 0x203040u) &
             0xFFFFFFu;
    });
    std::vector<unsigned char> png;
    ASSERT_TRUE(encoder.Encode(PixelsOf(image), png)) << c.what;
    ASSERT_GT(png.size(), 33u) << c.what;
    EXPECT_EQ(png[24], c.bits) << c.what;  // IHDR bit depth
    EXPECT_EQ(png[25], 3) << c.what;       // palette colour type
    cairo_surface_t* decoded = Decode(png);
    EXPECT_EQ(DifferingPixels(image, decoded), 0) << c.what;
    cairo_surface_destroy(decoded);
    cairo_surface_destroy(image);
  }
}

TEST(PalettedPng, RefusesMoreThan256ColoursAndEmptyImages) {
  platform::PalettedPngEncoder encoder;
  cairo_surface_t* image = MakeImage(257, 2, [](int x, int) { return static_cast<std::uint32_t>(x) * 0x000101u; });
  std::vector<unsigned char> png{1, 2, 3};
  EXPECT_FALSE(encoder.Encode(PixelsOf(image), png));
  EXPECT_TRUE(png.empty());
  EXPECT_FALSE(encoder.Encode(platform::PixelImage{}, png));
  cairo_surface_destroy(image);
}

// The picture-file back-end's files: a drawn picture with smoothed text (a
// few dozen colours) and, painted over the screen's image, one with
// thousands of colours that is written in RGB.
TEST(PalettedPng, PictureFilesHoldTheScreensPixels) {
  testing_support::WorkDir dir;
  std::ostringstream messages;
  platform::PictureFileScreen screen(dir.Path(), messages);
  screen.EnterGraphics();
  screen.SetBackgroundColour(1);
  screen.SetTextColour(14);
  screen.SetWindow(true, -10, -10, 10, 10);
  screen.ClearScreen();
  screen.SetTextPosition(3, 5);
  screen.OutputText("Dirichlet domain  a = 3.6150  90.000");
  screen.SetDrawColour(12);
  screen.MoveTo(-9, -9);
  screen.LineTo(9, 7);
  screen.FillEllipse(true, -1, -1, 1, 1);
  screen.FinishPicture();
  cairo_surface_t* decoded =
      cairo_image_surface_create_from_png((dir.Path() / "plots" / "picture-0001.png").c_str());
  EXPECT_EQ(DifferingPixels(screen.Image(), decoded), 0);
  cairo_surface_destroy(decoded);
  const std::string first = dir.ReadFile("plots/picture-0001.png");
  ASSERT_GT(first.size(), 26u);
  EXPECT_EQ(first[25], 3);  // paletted

  // A gradient over the whole image, drawn behind the screen's back.
  cairo_t* cr = cairo_create(screen.Image());
  cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 640, 480);
  cairo_pattern_add_color_stop_rgb(gradient, 0, 0, 0, 0);
  cairo_pattern_add_color_stop_rgb(gradient, 1, 1, 0.5, 0.25);
  cairo_set_source(cr, gradient);
  cairo_paint(cr);
  cairo_pattern_destroy(gradient);
  cairo_destroy(cr);
  screen.SetDrawColour(15);
  screen.MoveTo(0, 0);
  screen.LineTo(5, 5);
  screen.FinishPicture();
  const fs::path second = dir.Path() / "plots" / "picture-0002.png";
  decoded = cairo_image_surface_create_from_png(second.c_str());
  EXPECT_EQ(DifferingPixels(screen.Image(), decoded), 0);
  cairo_surface_destroy(decoded);
  const std::string bytes = dir.ReadFile("plots/picture-0002.png");
  ASSERT_GT(bytes.size(), 26u);
  EXPECT_EQ(bytes[25], 2);  // RGB colour type
}

}  // namespace
