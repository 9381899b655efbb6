/*
 * Produces the reference encoding that the PNG benchmarks compare against. DecodeToScreenSurface
 * loads a PNG file into an RGB24 cairo surface. IndexPicture reads those pixels into a palette and
 * packed index rows, choosing the smallest bit depth that holds the palette. EncodeWithLibpng then
 * hands the packed rows to libpng, and AppendToVector collects libpng's output in a byte vector.
 * Indexing is done once, before any encoding, so repeated encodes time only libpng's work.
 */
#pragma once
// The standard encoder the PNG benchmarks compare with: libpng writing the
// palette indices of a picture with its default settings.
#include <cairo.h>
#include <png.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "platform/png_paletted.hpp"

namespace libpng_reference {

// The picture's palette (in order of first appearance) and 8-bit index rows.
struct Indexed {
  std::vector<png_color> palette;
  std::vector<std::vector<png_byte>> rows;
  // Set by IndexPicture to 1, 2, 4 or 8 from the palette size.
  int bits = 8;
};

// The pixels of a PNG file in an RGB24 surface like the screen's (the
// caller destroys it).
inline cairo_surface_t* DecodeToScreenSurface(const char* path) {
  cairo_surface_t* decoded = cairo_image_surface_create_from_png(path);
  const int w = cairo_image_surface_get_width(decoded), h = cairo_image_surface_get_height(decoded);
  // Painting onto an RGB24 surface drops alpha, giving four bytes per pixel with the top byte
  // unused.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_surface(cr, decoded, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(decoded);
  // Cairo requires a flush before the pixel data is read directly.
  cairo_surface_flush(surface);
  return surface;
}

inline Indexed IndexPicture(const platform::PixelImage& image) {
  Indexed indexed;
  std::map<std::uint32_t, int> index;
  std::vector<std::vector<int>> raw(image.height, std::vector<int>(image.width));
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      std::uint32_t p;
      std::memcpy(&p, image.data + y * image.stride + 4 * x, 4);
      // The mask keeps the 24 colour bits, so the unused byte cannot split one colour into two
      // palette entries.
      p &= 0xFFFFFF;
      // A new colour gets the map size before insertion as its index, so indices follow first
      // appearance and match the palette order.
      auto [it, added] = index.emplace(p, static_cast<int>(index.size()));
      if (added) {
        indexed.palette.push_back({png_byte(p >> 16), png_byte(p >> 8), png_byte(p)});
      }
      raw[y][x] = it->second;
    }
  }
  const std::size_t n = indexed.palette.size();
  // For example, three colours give 2 bits, so four pixels share a byte.
  indexed.bits = n <= 2 ? 1 : n <= 4 ? 2 : n <= 16 ? 4 : 8;
  const int perByte = 8 / indexed.bits;
  for (const auto& r : raw) {
    // Rows are rounded up to whole bytes; a 10-pixel row at 2 bits needs (20 + 7) / 8 = 3 bytes,
    // and the spare bits stay zero.
    std::vector<png_byte> packed((image.width * indexed.bits + 7) / 8, 0);
    for (int x = 0; x < image.width; ++x) {
      // The first pixel goes in the high bits; at 2 bits, x = 0 shifts by 6 and x = 3 by 0.
      packed[x / perByte] |= png_byte(r[x] << (8 - indexed.bits * (x % perByte + 1)));
    }
    indexed.rows.push_back(std::move(packed));
  }
  return indexed;
}

inline void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
  // This is the vector passed to png_set_write_fn.
  auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

inline void EncodeWithLibpng(const Indexed& indexed, int width, int height, std::vector<unsigned char>& out) {
  out.clear();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, AppendToVector, nullptr);
  png_set_IHDR(png, info, width, height, indexed.bits, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, indexed.palette.data(), static_cast<int>(indexed.palette.size()));
  png_write_info(png, info);
  // Rows are already packed to the bit depth, so libpng writes them as they are.
  for (const auto& row : indexed.rows) png_write_row(png, row.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
}

}  // namespace libpng_reference
