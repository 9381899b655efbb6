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
#include <vector>

#include "libpng_reference.hpp"
#include "platform/png_paletted.hpp"

namespace {

using libpng_reference::EncodeWithLibpng;
using libpng_reference::IndexPicture;
using libpng_reference::Indexed;

// SOURCE_DIR is joined to the literal at compile time.
constexpr const char* kPicture = SOURCE_DIR "/bench/data/ruvazeto_step.png";

// The recorded picture's pixels in an RGB24 surface like the screen's.
struct Picture {
  cairo_surface_t* surface = nullptr;
  // The Picture owns the decoded surface and destroys it with itself.
  Picture() : surface(libpng_reference::DecodeToScreenSurface(kPicture)) {}
  ~Picture() { cairo_surface_destroy(surface); }
  // The image borrows the surface's pixel memory, so it is valid only while the Picture lives.
  platform::PixelImage Pixels() const {
    return {cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
            cairo_image_surface_get_height(surface), cairo_image_surface_get_stride(surface)};
  }
};

const Picture& ThePicture() {
  // The picture is decoded on first use, then shared by every benchmark and by PrintRatios.
  static const Picture picture;
  return picture;
}

// Cairo may call this several times per picture; each chunk is appended, and the call always
// reports success.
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
  // The palette is built outside the timed loop, so only libpng's encoding is measured.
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
    // The vector must be cleared because AppendCairo only appends.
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
  // The result is the mean time of one call over `times` calls.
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
  // Each of the 15 rounds times the three encoders one after another, 20 calls each, so slow drift
  // affects all three alike. A ratio below 1 means the package encoder was faster.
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
  // Element 7 of the 15 sorted ratios is the median. The byte counts come from the last call of
  // each encoder.
  std::printf("paletted PNG, package / libpng: %.2f (%zu / %zu bytes); package / cairo RGB: %.3f (%zu bytes)\n",
              toLibpng[7], ours.size(), theirs.size(), toCairo[7], rgb.size());
}

}  // namespace

// Main is written out in place of BENCHMARK_MAIN so that the ratios can be printed after the
// registered benchmarks have run.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintRatios();
  return 0;
}
