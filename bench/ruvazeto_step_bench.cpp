// A whole ruvazeto step written as a picture file, beside libpng encoding the
// same picture. The program runs in-process over the example path jhcpfine
// (a,b plane, orthogonal, automatic without delay) into the picture-file
// screen, so a step is everything the program does for one structure: the
// record read, the domain constructed, the picture drawn with cairo and
// written as a paletted PNG. The time per step is the run's time divided by
// the pictures written; libpng encodes the palette indices of the last
// picture with its default settings. The two alternate, 15 rounds; the
// medians and their ratio are printed, with the share of the step that goes
// to the drawing (the same run into a screen that writes no files).
#include <cairo.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "animation/animation_program.hpp"
#include "animation/guaranteed_delay.hpp"
#include "libpng_reference.hpp"
#include "platform/file_system.hpp"
#include "platform/screen_picture_files.hpp"
#include "platform/screen_raster.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 15;
constexpr const char* kPath = "jhcpfine";

// The typed dialogue; before every read the picture on the screen is
// finished, as the console does in a program run.
class Keyboard : public textio::RecordSource {
 public:
  Keyboard(std::vector<std::string> lines, platform::PictureFileScreen* screen)
      : lines_(std::move(lines)), screen_(screen) {}
  bool ReadRecord(std::string& record) override {
    if (screen_ != nullptr) screen_->FinishPicture();
    if (next_ >= lines_.size() || lines_[next_] == "\x1a") return false;
    record = lines_[next_++];
    return true;
  }
  std::string SourceName() const override { return "keyboard"; }

 private:
  std::vector<std::string> lines_;
  platform::PictureFileScreen* screen_;
  std::size_t next_ = 0;
};

class NullSink : public textio::RecordSink {
 public:
  void WriteRecord(std::string_view) override {}
};

// A clock far ahead at every reading: no delay is ever waited out.
class RacingClock : public platform::TimeOfDay {
 public:
  std::int32_t Reading() override { return now_ += 100000; }

 private:
  std::int32_t now_ = 0;
};

// A screen that draws like the picture-file screen and writes nothing.
class DrawingOnlyScreen final : public platform::RasterScreen {};

std::vector<std::string> Dialogue() {
  std::vector<std::string> lines = {kPath, "3", "1", "0.5", "0", "-5"};
  lines.insert(lines.end(), 12, "");
  lines.push_back("\x1a");
  return lines;
}

// A working directory with the path file and the generator files, and the
// file system over it.
class WorkingDirectory {
 public:
  WorkingDirectory() {
    std::string pattern = (fs::temp_directory_path() / "ruvazeto_step_bench.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    const fs::path data = fs::path(SOURCE_DIR) / "data";
    fs::create_directory(path_ / "ruvadata");
    fs::copy(data / "rggen", path_ / "rggen");
    fs::copy_file(data / "examples" / (std::string(kPath) + ".path"), path_ / "ruvadata" / kPath);
    files_ = std::make_unique<platform::DiskFiles>(path_.string());
  }
  ~WorkingDirectory() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  fs::path Plots() const { return path_ / "plots"; }
  const fs::path& Path() const { return path_; }
  platform::FileSystem& Files() const { return *files_; }

 private:
  fs::path path_;
  std::unique_ptr<platform::DiskFiles> files_;
};

// One program run into the picture files; returns the pictures written.
int RunIntoPictureFiles(const WorkingDirectory& dir) {
  std::error_code ec;
  fs::remove_all(dir.Plots(), ec);
  std::ostringstream messages;
  platform::PictureFileScreen screen(dir.Path().string(), messages);
  Keyboard keyboard(Dialogue(), &screen);
  NullSink console;
  RacingClock clock;
  animation::PathAnimation({keyboard, console, screen, clock, dir.Files()});
  return static_cast<int>(std::distance(fs::directory_iterator(dir.Plots()), {}));
}

void RunDrawingOnly(const WorkingDirectory& dir) {
  DrawingOnlyScreen screen;
  Keyboard keyboard(Dialogue(), nullptr);
  NullSink console;
  RacingClock clock;
  animation::PathAnimation({keyboard, console, screen, clock, dir.Files()});
}

template <typename Work>
double Seconds(Work work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  WorkingDirectory dir;
  int pictures = RunIntoPictureFiles(dir);
  if (pictures == 0) {
    std::printf("the run wrote no pictures\n");
    return 1;
  }
  // The last picture's pixels, as the screen had them (RGB24).
  fs::path last;
  for (const auto& entry : fs::directory_iterator(dir.Plots())) last = std::max(last, entry.path());
  cairo_surface_t* surface = libpng_reference::DecodeToScreenSurface(last.c_str());
  const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  const platform::PixelImage pixels{cairo_image_surface_get_data(surface), w, h,
                                    cairo_image_surface_get_stride(surface)};
  const libpng_reference::Indexed indexed = libpng_reference::IndexPicture(pixels);
  std::vector<unsigned char> theirs;

  std::vector<double> step, drawing, libpng;
  for (int round = 0; round < kRounds; ++round) {
    step.push_back(Seconds([&] { pictures = RunIntoPictureFiles(dir); }) / pictures);
    drawing.push_back(Seconds([&] { RunDrawingOnly(dir); }) / pictures);
    libpng.push_back(Seconds([&] {
                       for (int k = 0; k < 20; ++k) {
                         libpng_reference::EncodeWithLibpng(indexed, w, h, theirs);
                       }
                     }) /
                     20);
  }
  cairo_surface_destroy(surface);
  const double s = Median(step), d = Median(drawing), l = Median(libpng);
  std::printf("ruvazeto step of %s with its PNG (%d pictures, %d colours, %dx%d)\n", kPath,
              pictures, static_cast<int>(indexed.palette.size()), w, h);
  std::printf("  per step: %.1f us, of it without picture files %.1f us\n", s * 1e6, d * 1e6);
  std::printf("  libpng paletted encoding of the same picture: %.1f us\n", l * 1e6);
  std::printf("  ratio step / libpng: %.2f\n", s / l);
  return 0;
}
