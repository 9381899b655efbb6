/*
 * Writes the raster screen's finished pictures to numbered PNG files. RasterScreen's hooks drive
 * it: Changed marks the picture unsaved, and BeforeClear, Leaving and FinishPicture write it only
 * when it is marked. WritePicture scans the directory for the next free number, creates the file
 * exclusively, and tries the paletted encoder before cairo's own PNG writer.
 */
#include "platform/screen_picture_files.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string_view>
#include <system_error>

namespace platform {

namespace {

constexpr std::string_view kPrefix = "picture-";
constexpr std::string_view kSuffix = ".png";
// Used only in messages, as the path shown to the user; directory_ is the real location.
constexpr std::string_view kShownDirectory = "plots/";
// Numbers taken by other files between the directory scan and the creation
// that are skipped before giving up.
constexpr int kCreateAttempts = 1000;

// cairo's stream callback: a short fwrite becomes a write error, which stops cairo's PNG output.
cairo_status_t WriteToFile(void* file, const unsigned char* data, unsigned int length) {
  return std::fwrite(data, 1, length, static_cast<std::FILE*>(file)) == length
             ? CAIRO_STATUS_SUCCESS
             : CAIRO_STATUS_WRITE_ERROR;
}

// The number of a file named "picture-<digits>.png", or 0.
std::int64_t PictureNumberOf(std::string_view name) {
  if (name.size() <= kPrefix.size() + kSuffix.size() || !name.starts_with(kPrefix) ||
      !name.ends_with(kSuffix)) {
    return 0;
  }
  const std::string_view digits =
      name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  // Fifteen digits stay far below the int64 range, so from_chars cannot overflow and highest + 1
  // in NextPictureNumber stays positive.
  if (digits.size() > 15) return 0;
  std::int64_t number = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // "picture-0042.png" gives 42, while "picture--5.png" (negative) and "picture-4a.png" (trailing
  // text) give 0.
  if (ec != std::errc() || end != digits.data() + digits.size() || number < 0) return 0;
  return number;
}

}  // namespace

std::int64_t NextPictureNumber(const std::filesystem::path& directory) {
  std::int64_t highest = 0;
  std::error_code ec;
  // An error opening or reading the directory ends the scan with the highest number found so far.
  for (std::filesystem::directory_iterator it(directory, ec), end; !ec && it != end;
       it.increment(ec)) {
    highest = std::max(highest, PictureNumberOf(it->path().filename().string()));
  }
  return highest + 1;
}

std::string PictureFileName(std::int64_t number) {
  std::string digits = std::to_string(number);
  // Padded to at least four digits; 12345 stays "picture-12345.png".
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  return std::string(kPrefix) + digits + std::string(kSuffix);
}

PictureFileScreen::PictureFileScreen(std::filesystem::path baseDirectory, std::ostream& messages)
    : directory_(std::move(baseDirectory) / "plots"), messages_(messages) {}

PictureFileScreen::~PictureFileScreen() {
  try {
    // LeaveGraphics calls Leaving, which in this destructor still resolves to this class's
    // override, so an unsaved picture is written here.
    LeaveGraphics();
  } catch (...) {
    // A picture lost at the end of the run must not end it differently.
  }
}

void PictureFileScreen::FinishPicture() {
  if (InGraphics() && unsaved_) WritePicture();
}

void PictureFileScreen::BeforeClear() {
  if (unsaved_) WritePicture();
}

void PictureFileScreen::Changed(const PixelRect&) { unsaved_ = true; }

void PictureFileScreen::Leaving() {
  if (unsaved_) WritePicture();
}

// A picture of more than 256 colours is written by cairo, in RGB.
bool PictureFileScreen::WritePng(std::FILE* file) {
  cairo_surface_t* image = Image();
  const PixelImage pixels{cairo_image_surface_get_data(image), cairo_image_surface_get_width(image),
                          cairo_image_surface_get_height(image),
                          cairo_image_surface_get_stride(image)};
  // The encoder is tried first; whenever it fails, cairo writes the picture in RGB.
  if (encoder_.Encode(pixels, png_)) {
    return std::fwrite(png_.data(), 1, png_.size(), file) == png_.size();
  }
  return cairo_surface_write_to_png_stream(image, WriteToFile, file) == CAIRO_STATUS_SUCCESS;
}

void PictureFileScreen::WritePicture() {
  // Cleared first, so a picture that fails to write is reported once and not tried again at the
  // next wait or clear.
  unsaved_ = false;
  std::error_code ec;
  std::filesystem::create_directories(directory_, ec);
  if (ec) {
    messages_ << "picture not written: cannot create " << kShownDirectory << " (" << ec.message()
              << ")" << std::endl;
    return;
  }
  std::int64_t number = NextPictureNumber(directory_);
  std::string name;
  std::FILE* file = nullptr;
  // If another file took a number since the scan (EEXIST), the loop moves on to the next number;
  // any other error stops it at once. On failure `name` holds the last name tried and errno holds
  // its error.
  for (int attempt = 0; attempt < kCreateAttempts && file == nullptr; ++attempt, ++number) {
    name = PictureFileName(number);
    // "x": created here, never an existing file.
    file = std::fopen((directory_ / name).c_str(), "wbx");
    if (file == nullptr && errno != EEXIST) break;
  }
  if (file == nullptr) {
    messages_ << "picture not written: " << kShownDirectory << name << " (" << std::strerror(errno)
              << ")" << std::endl;
    return;
  }
  const bool written = WritePng(file);
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    // A partly written file is removed; any error from the removal is ignored.
    std::filesystem::remove(directory_ / name, ec);
    messages_ << "picture not written: " << kShownDirectory << name << std::endl;
    return;
  }
  messages_ << "picture written to " << kShownDirectory << name << std::endl;
}

}  // namespace platform
