// A ruvazeto step picture (jhcpfine, replayed from a recorded file) written as
// a PNG: by the package's paletted encoder, from the pixels to the file's
// bytes, beside libpng encoding the same palette indices with its default
// settings, and beside cairo's RGB writer. The ratio to libpng is printed at
// the end.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "platform/png_paletted.hpp"

namespace {

constexpr const char* kPicture = SOURCE_DIR "/bench/data/ruvazeto_step.png";

// The recorded picture's pixels in an RGB24 surface like the screen's.
struct Picture {
  cairo_surface_t* surface = nullptr;
  Picture() {
    cairo_surface_t* decoded = cairo_image_surface_create_from_png(kPicture);
    const int w = cairo_image_surface_get_width(decoded), h = cairo_image_surface_get_height(decoded);
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_surface(cr, decoded, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(decoded);
    cairo_surface_flush(surface);
  }
  ~Picture() { cairo_surface_destroy(surface); }
  platform::PixelImage Pixels() const {
    return {cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
            cairo_image_surface_get_height(surface), cairo_image_surface_get_stride(surface)};
  }
};

const Picture& ThePicture() {
  static const Picture picture;
  return picture;
}

// The picture's palette (in order of first appearance) and 8-bit index rows.
struct Indexed {
  std::vector<png_color> palette;
  std::vector<std::vector<png_byte>> rows;
  int bits = 8;
};

Indexed IndexPicture(const platform::PixelImage& image) {
  Indexed indexed;
  std::map<std::uint32_t, int> index;
  std::vector<std::vector<int>> raw(image.height, std::vector<int>(image.width));
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      std::uint32_t p;
      std::memcpy(&p, image.data + y * image.stride + 4 * x, 4);
      p &= 0xFFFFFF;
      auto [it, added] = index.emplace(p, static_cast<int>(index.size()));
      if (added) {
        indexed.palette.push_back({png_byte(p >> 16), png_byte(p >> 8), png_byte(p)});
      }
      raw[y][x] = it->second;
    }
  }
  const std::size_t n = indexed.palette.size();
  indexed.bits = n <= 2 ? 1 : n <= 4 ? 2 : n <= 16 ? 4 : 8;
  const int perByte = 8 / indexed.bits;
  for (const auto& r : raw) {
    std::vector<png_byte> packed((image.width * indexed.bits + 7) / 8, 0);
    for (int x = 0; x < image.width; ++x) {
      packed[x / perByte] |= png_byte(r[x] << (8 - indexed.bits * (x % perByte + 1)));
    }
    indexed.rows.push_back(std::move(packed));
  }
  return indexed;
}

void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void EncodeWithLibpng(const Indexed& indexed, int width, int height, std::vector<unsigned char>& out) {
  out.clear();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, AppendToVector, nullptr);
  png_set_IHDR(png, info, width, height, indexed.bits, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, indexed.palette.data(), static_cast<int>(indexed.palette.size()));
  png_write_info(png, info);
  for (const auto& row : indexed.rows) png_write_row(png, row.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
}

cairo_status_t AppendCairo(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<unsigned char>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

void BM_PackagePalettedPng(benchmark::State& state) {
  const platform::PixelImage pixels = ThePicture().Pixels();
  platform::PalettedPngEncoder encoder;
  std::vector<unsigned char> png;
  for (auto _ : state) {
    encoder.Encode(pixels, png);
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["bytes"] = static_cast<double>(png.size());
}

void BM_LibpngPalettedPng(benchmark::State& state) {
  const platform::PixelImage pixels = ThePicture().Pixels();
  const Indexed indexed = IndexPicture(pixels);
  std::vector<unsigned char> png;
  for (auto _ : state) {
    EncodeWithLibpng(indexed, pixels.width, pixels.height, png);
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["bytes"] = static_cast<double>(png.size());
  state.counters["colours"] = static_cast<double>(indexed.palette.size());
}

void BM_CairoRgbPng(benchmark::State& state) {
  std::vector<unsigned char> png;
  for (auto _ : state) {
    png.clear();
    cairo_surface_write_to_png_stream(ThePicture().surface, AppendCairo, &png);
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["bytes"] = static_cast<double>(png.size());
}

BENCHMARK(BM_PackagePalettedPng);
BENCHMARK(BM_LibpngPalettedPng);
BENCHMARK(BM_CairoRgbPng);

// Medians of alternating rounds, as a ratio.
template <typename Work>
double Seconds(Work work, int times) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < times; ++i) work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / times;
}

void PrintRatios() {
  const platform::PixelImage pixels = ThePicture().Pixels();
  const Indexed indexed = IndexPicture(pixels);
  platform::PalettedPngEncoder encoder;
  std::vector<unsigned char> ours, theirs, rgb;
  std::vector<double> toLibpng, toCairo;
  for (int round = 0; round < 15; ++round) {
    const double a = Seconds([&] { encoder.Encode(pixels, ours); }, 20);
    const double b = Seconds([&] { EncodeWithLibpng(indexed, pixels.width, pixels.height, theirs); }, 20);
    const double c = Seconds([&] {
      rgb.clear();
      cairo_surface_write_to_png_stream(ThePicture().surface, AppendCairo, &rgb);
    }, 20);
    toLibpng.push_back(a / b);
    toCairo.push_back(a / c);
  }
  std::sort(toLibpng.begin(), toLibpng.end());
  std::sort(toCairo.begin(), toCairo.end());
  std::printf("paletted PNG, package / libpng: %.2f (%zu / %zu bytes); package / cairo RGB: %.3f (%zu bytes)\n",
              toLibpng[7], ours.size(), theirs.size(), toCairo[7], rgb.size());
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintRatios();
  return 0;
}
