/*
 * Tests the screen back-ends against each other. DrawScene draws the same picture on any Screen.
 * The picture-file back-end writes it as 640 by 480 PNG files under plots, which Png reads back
 * through cairo for pixel checks. The window back-end is compared with that file by a screenshot
 * on a private Xvfb server. Other tests cover segment clipping, when and under which number a file
 * is written, failure to write, the choice of back-end with no display, and how the raster screen
 * handles NaN, infinite and huge input.
 */
#include <cairo.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

#include "platform/console.hpp"
#include "platform/screen_picture_files.hpp"
#include "platform/screen_raster.hpp"
#include "platform/screen_window.hpp"
#include "test_support.hpp"

// Xlib last: its macros (None, Bool, ...) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;
using platform::PictureFileScreen;
using platform::Screen;

// Expected pixel colours as plain RGB; in these tests palette 4 shows as kRed, 3 as kCyan, 15 as
// kWhite and the background 0 as kBlack.
constexpr std::uint32_t kRed = 0xAA0000;
constexpr std::uint32_t kCyan = 0x00AAAA;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// An RGB24 image read back from a PNG file.
class Png {
 public:
  explicit Png(const fs::path& path)
      : surface_(cairo_image_surface_create_from_png(path.c_str())) {}
  ~Png() { cairo_surface_destroy(surface_); }
  bool Ok() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }
  int Width() const { return cairo_image_surface_get_width(surface_); }
  int Height() const { return cairo_image_surface_get_height(surface_); }
  std::uint32_t Pixel(int x, int y) const {
    const unsigned char* row =
        cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
    // Masking to 24 bits drops the top byte, which RGB24 does not use, so pixels compare with the
    // plain RGB constants.
    return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
  }
  // Counts pixels of one colour in columns left up to right and rows top up to bottom, ends
  // excluded; by default this is the whole 640 by 480 picture.
  int Count(std::uint32_t colour, int left = 0, int top = 0, int right = 640,
            int bottom = 480) const {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) n += Pixel(x, y) == colour;
    return n;
  }

 private:
  cairo_surface_t* surface_;
};

// A picture like a domain drawing: border, dot, a white and a cyan outline
// and a caption in the plot window of the drawings.
void DrawScene(Screen& screen) {
  screen.SetBackgroundColour(0);
  screen.SetTextColour(7);
  screen.SetWindow(true, -11.9f, -8.1f, 9.7f, 8.1f);
  screen.ClearScreen();
  screen.SetTextPosition(1, 61);
  screen.OutputText("Dirichlet domain");
  screen.SetLineStyle(0xFFFF);
  screen.SetDrawColour(4);
  screen.DrawRectangle(false, -11.9f, -8.1f, 9.7f, 8.1f);
  screen.FillEllipse(true, -0.07f, -0.1f, 0.07f, 0.1f);
  screen.SetDrawColour(3);
  screen.MoveTo(-3, -3);
  screen.LineTo(-3, 5);
  screen.LineTo(5, 5);
  screen.SetDrawColour(15);
  screen.MoveTo(-5, -5);
  screen.LineTo(3, -5);
  screen.LineTo(3, -1);
  screen.LineTo(-5, -5);
}

struct PictureRun {
  testing_support::WorkDir dir;
  std::ostringstream messages;
  // Declared after dir, so the directory exists before the screen and is destroyed after it; the
  // pointer lets a test destroy the screen to end the run.
  std::unique_ptr<PictureFileScreen> screen =
      std::make_unique<PictureFileScreen>(dir.Path(), messages);
  fs::path Plot(const std::string& name) const { return dir.Path() / "plots" / name; }
  int FileCount() const {
    // Before any picture is written, the plots directory does not exist and the count is 0.
    if (!fs::exists(dir.Path() / "plots")) return 0;
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.Path() / "plots")) ++n;
    return n;
  }
};

TEST(ClipSegment, KeepsClipsOrRefuses) {
  struct Case {
    const char* what;
    double x0, y0, x1, y1;
    bool kept;
    double cx0, cy0, cx1, cy1;
  };
  // In "crosses the box", the segment from x -10 to 20 at height 5 is cut at the box edges 0 and
  // 10; "passes a corner" lies on x + y = -1 and never enters the box, where x + y is at least 0.
  const Case cases[] = {
      {"inside", 1, 2, 3, 4, true, 1, 2, 3, 4},
      {"crosses the box", -10, 5, 20, 5, true, 0, 5, 10, 5},
      {"leaves at one end", 5, 5, 5, 1e300, true, 5, 5, 5, 10},
      {"huge both ways", -1e300, 5, 1e300, 5, true, 0, 5, 10, 5},
      {"outside", 11, 0, 20, 10, false, 0, 0, 0, 0},
      {"passes a corner", -5, 4, 4, -5, false, 0, 0, 0, 0},
      {"not a number", kNaN, 0, 5, 5, false, 0, 0, 0, 0},
      {"infinite", 0, 0, std::numeric_limits<double>::infinity(), 5, false, 0, 0, 0, 0},
      {"a point inside", 3, 3, 3, 3, true, 3, 3, 3, 3},
  };
  for (const Case& c : cases) {
    double x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
    const bool kept = platform::ClipSegment(x0, y0, x1, y1, 0, 0, 10, 10);
    EXPECT_EQ(kept, c.kept) << c.what;
    // Coordinates are compared only when both agree the segment is kept; a mismatch has already
    // failed above.
    if (!kept || !c.kept) continue;
    EXPECT_NEAR(x0, c.cx0, 1e-9) << c.what;
    EXPECT_NEAR(y0, c.cy0, 1e-9) << c.what;
    EXPECT_NEAR(x1, c.cx1, 1e-9) << c.what;
    EXPECT_NEAR(y1, c.cy1, 1e-9) << c.what;
  }
}

TEST(PictureFiles, PictureShowsBorderDotLinesAndText) {
  PictureRun run;
  run.screen->EnterGraphics();
  DrawScene(*run.screen);
  run.screen->FinishPicture();
  EXPECT_EQ(run.messages.str(), "picture written to plots/picture-0001.png\n");

  Png png(run.Plot("picture-0001.png"));
  ASSERT_TRUE(png.Ok());
  ASSERT_EQ(png.Width(), 640);
  ASSERT_EQ(png.Height(), 480);
  // The border is the window's edge: the outermost pixel rows and columns.
  for (auto [x, y] : {std::pair{0, 240}, {639, 240}, {320, 0}, {320, 479}, {0, 0}, {639, 479}}) {
    EXPECT_EQ(png.Pixel(x, y), kRed) << x << "," << y;
  }
  // The centre dot: the origin lies 11.9 cm of 21.6 from the left edge.
  const int cx = static_cast<int>(std::lround(11.9 / 21.6 * 639));
  // 11.9 / 21.6 × 639 is about 352.04, giving 352; 8.1 / 16.2 is one half, and lround takes 239.5
  // to 240.
  const int cy = static_cast<int>(std::lround(8.1 / 16.2 * 479));
  EXPECT_EQ(png.Pixel(cx, cy), kRed);
  // The dot's half-width of 0.07 units is about 2 pixels, so ten pixels to the right shows the
  // background.
  EXPECT_EQ(png.Pixel(cx + 10, cy), kBlack);
  EXPECT_GT(png.Count(kWhite), 200);
  EXPECT_GT(png.Count(kCyan), 200);
  // The caption's 16 cells at row 1 from column 61 hold grey glyph pixels,
  // the cells after them none.
  int inked = 0;
  // Cells are 8 by 16 pixels, so column 61 starts at x 480 and 16 cells end at 608; pixel row 0 is
  // skipped because the border lies on it.
  for (int y = 1; y < 16; ++y)
    for (int x = 480; x < 608; ++x) inked += png.Pixel(x, y) != kBlack;
  EXPECT_GT(inked, 50);
  // From x 608 up to the border at 639, the 31 columns by 15 rows hold no glyph pixels.
  EXPECT_EQ(png.Count(kBlack, 608, 1, 639, 16), 31 * 15);
}

TEST(PictureFiles, AFileForEveryFinishedPictureOnly) {
  PictureRun run;
  struct Step {
    const char* what;
    std::function<void(PictureFileScreen&)> act;
    int files;
  };
  const auto line = [](PictureFileScreen& s) {
    s.MoveTo(10, 10);
    s.LineTo(100, 100);
  };
  // A file is written only when something was drawn since the last file. Waits and clears on an
  // empty screen write nothing, the clear after the text writes file 2, and leaving graphics
  // writes file 3. Drawing outside graphics and ending the run add none.
  const Step steps[] = {
      {"a wait outside graphics", [](PictureFileScreen& s) { s.FinishPicture(); }, 0},
      {"entering graphics", [](PictureFileScreen& s) { s.EnterGraphics(); }, 0},
      {"a wait on the empty screen", [](PictureFileScreen& s) { s.FinishPicture(); }, 0},
      {"clearing the empty screen", [](PictureFileScreen& s) { s.ClearScreen(); }, 0},
      {"drawing", line, 0},
      {"the wait after the picture", [](PictureFileScreen& s) { s.FinishPicture(); }, 1},
      {"a second wait", [](PictureFileScreen& s) { s.FinishPicture(); }, 1},
      {"clearing after the written picture", [](PictureFileScreen& s) { s.ClearScreen(); }, 1},
      {"text", [](PictureFileScreen& s) { s.OutputText("x"); }, 1},
      {"clearing after the text", [](PictureFileScreen& s) { s.ClearScreen(); }, 2},
      {"drawing again", line, 2},
      {"leaving graphics", [](PictureFileScreen& s) { s.LeaveGraphics(); }, 3},
      {"leaving again", [](PictureFileScreen& s) { s.LeaveGraphics(); }, 3},
      {"drawing outside graphics", line, 3},
      {"the end of the run", [&run](PictureFileScreen&) { run.screen.reset(); }, 3},
  };
  for (const Step& step : steps) {
    step.act(*run.screen);
    EXPECT_EQ(run.FileCount(), step.files) << step.what;
  }
  // Each written file is announced once, with its path relative to the working directory.
  EXPECT_EQ(run.messages.str(),
            "picture written to plots/picture-0001.png\n"
            "picture written to plots/picture-0002.png\n"
            "picture written to plots/picture-0003.png\n");
}

TEST(PictureFiles, PictureLeftInGraphicsIsWrittenAtTheEndOfTheRun) {
  PictureRun run;
  run.screen->EnterGraphics();
  DrawScene(*run.screen);
  run.screen.reset();
  EXPECT_TRUE(fs::exists(run.Plot("picture-0001.png")));
}

TEST(PictureFiles, NumbersGoOnFromTheHighestAndNothingIsOverwritten) {
  PictureRun run;
  // The highest number among the picture files is 41, so the next picture becomes 42;
  // picture-x.png and notes-0099.png do not have the picture-number form and are ignored.
  run.dir.WriteFile("plots/picture-0041.png", "earlier");
  run.dir.WriteFile("plots/picture-7.png", "earlier");
  run.dir.WriteFile("plots/picture-x.png", "not ours");
  run.dir.WriteFile("plots/notes-0099.png", "not ours");
  run.screen->EnterGraphics();
  DrawScene(*run.screen);
  run.screen->LeaveGraphics();
  ASSERT_TRUE(fs::exists(run.Plot("picture-0042.png")));
  const std::string first = run.dir.ReadFile("plots/picture-0042.png");

  // A second run in the same directory.
  std::ostringstream messages;
  // A new screen scans the directory again, so it goes on at 43 and leaves 41 and 42 untouched.
  PictureFileScreen second(run.dir.Path(), messages);
  second.EnterGraphics();
  second.MoveTo(0, 0);
  second.LineTo(639, 479);
  second.LeaveGraphics();
  EXPECT_EQ(messages.str(), "picture written to plots/picture-0043.png\n");
  EXPECT_EQ(run.dir.ReadFile("plots/picture-0042.png"), first);
  EXPECT_EQ(run.dir.ReadFile("plots/picture-0041.png"), "earlier");
  // Numbers above four digits get as many digits as they need.
  EXPECT_EQ(platform::PictureFileName(12345), "picture-12345.png");
}

TEST(PictureFiles, AnUnwritablePlaceIsReportedAndTheDrawingGoesOn) {
  PictureRun run;
  // A plain file named plots makes the directory impossible to create.
  run.dir.WriteFile("plots", "a file where the directory should be");
  run.screen->EnterGraphics();
  DrawScene(*run.screen);
  run.screen->FinishPicture();
  // rfind from position 0 can only match at the start, so this checks that the message begins with
  // the prefix.
  EXPECT_EQ(run.messages.str().rfind("picture not written: ", 0), 0u) << run.messages.str();
  // Drawing and leaving graphics must still work after the failed write.
  run.screen->LineTo(0, 0);
  run.screen->LeaveGraphics();
}

// DISPLAY unset while it lives.
class WithoutDisplay {
 public:
  WithoutDisplay() {
    // Keeps the old value so the destructor can put it back; if DISPLAY was unset, it stays unset.
    if (const char* display = std::getenv("DISPLAY")) display_ = display;
    unsetenv("DISPLAY");
  }
  ~WithoutDisplay() {
    if (!display_.empty()) setenv("DISPLAY", display_.c_str(), 1);
  }

 private:
  std::string display_;
};

TEST(MakeScreen, WithoutADisplayThePictureIsWrittenBeforeTheConsoleReads) {
  testing_support::WorkDir dir;
  WithoutDisplay noDisplay;
  int keyboard[2];
  ASSERT_EQ(pipe(keyboard), 0);
  // The keyboard holds one empty line and then end of input.
  ASSERT_EQ(write(keyboard[1], "\n", 1), 1);
  close(keyboard[1]);
  // Console output is thrown away; the picture message is expected on standard error.
  const int output = open("/dev/null", O_WRONLY);
  {
    platform::Console console(keyboard[0], output);
    std::unique_ptr<Screen> screen = platform::MakeScreen(console, dir.Path());
    screen->EnterGraphics();
    DrawScene(*screen);
    testing::internal::CaptureStderr();
    std::string record;
    // The read is what writes the picture: the file and its message must both exist by the time
    // the first record comes back.
    EXPECT_TRUE(console.ReadRecord(record));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "picture written to plots/picture-0001.png\n");
    EXPECT_TRUE(fs::exists(dir.Path() / "plots" / "picture-0001.png"));
    // The screen goes first, still in graphics mode, with nothing new drawn.
    screen.reset();
    // The one typed line is used up, so this read meets end of input, with the screen already
    // destroyed.
    EXPECT_FALSE(console.ReadRecord(record));
  }
  close(keyboard[0]);
  close(output);
  // Nothing was drawn after the first file, so neither the later read nor the screen's destruction
  // wrote another file.
  EXPECT_FALSE(fs::exists(dir.Path() / "plots" / "picture-0002.png"));
}

TEST(RasterScreen, UnsafeInputDrawsWhatItCanAndSpoilsNothingLater) {
  platform::RasterScreen screen;
  screen.EnterGraphics();
  screen.SetDrawColour(15);
  screen.MoveTo(kNaN, 5);
  screen.LineTo(100, 100);
  screen.FillEllipse(true, kNaN, 0, 1, 1);
  screen.FillEllipse(true, 0, 0, 1e300, 1e300);
  screen.FillEllipse(true, 5, 5, 5, 5);  // a box of no size: one pixel
  screen.DrawRectangle(true, -1e300, -1e300, 1e300, 1e300);
  screen.SetWindow(true, 1, 1, 1, 2);  // no extent: refused
  screen.SetTextPosition(-4, 500);     // brought to row 1, column 80
  screen.OutputText("\xff\x01\xe4\x7f");
  screen.SetDrawColour(-13);  // taken modulo 16: 3
  screen.MoveTo(-1e12, 240);
  // Colour 3, drawn along row 240 from far left to far right, must be clipped to the picture's
  // full width.
  screen.LineTo(1e12, 240);

  const fs::path file = fs::temp_directory_path() / "raster-unsafe-input.png";
  ASSERT_EQ(cairo_surface_write_to_png(screen.Image(), file.c_str()), CAIRO_STATUS_SUCCESS);
  Png png(file);
  fs::remove(file);
  ASSERT_TRUE(png.Ok());
  EXPECT_EQ(png.Count(kCyan, 0, 240, 640, 241), 640);  // the huge line, clipped
  EXPECT_EQ(png.Pixel(5, 5), kWhite);                  // overdrawn by nothing else
}

// An X server of its own for the test: Xvfb on a free display number.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    // Without Xvfb the display name stays empty, and the window test skips.
    if (access("/usr/bin/Xvfb", X_OK) != 0) return;
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const int quiet = open("/dev/null", O_WRONLY);
      dup2(quiet, 1);
      dup2(quiet, 2);
      // With -displayfd, Xvfb picks a free display number and writes it to this descriptor,
      // followed by a newline.
      const std::string fd = std::to_string(fds[1]);
      execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
            "-nolisten", "tcp", static_cast<char*>(nullptr));
      // Reached only if exec fails; _exit avoids running cleanup copied from the parent.
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    pollfd watched{fds[0], POLLIN, 0};
    // Reads the number one character at a time until a newline, end of stream, or ten seconds with
    // no data.
    while (poll(&watched, 1, 10000) > 0) {
      char c;
      if (read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    close(fds[0]);
    // The leading colon turns the number into a display name that XOpenDisplay accepts, such as
    // :1.
    if (!number.empty()) name_ = ":" + number;
  }
  ~VirtualDisplay() {
    // Only a server that was started is stopped and reaped; pid_ stays -1 otherwise.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  const std::string& Name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

int ViewableWindows(Display* display) {
  Window root, parent;
  Window* children = nullptr;
  unsigned count = 0;
  // Only the root's direct children are checked; a child counts when it and all its ancestors are
  // mapped.
  XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
  int viewable = 0;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    XGetWindowAttributes(display, children[i], &attributes);
    viewable += attributes.map_state == IsViewable;
  }
  if (children != nullptr) XFree(children);
  return viewable;
}

TEST(WindowScreen, ShowsWhatThePictureFileShows) {
  VirtualDisplay server;
  if (server.Name().empty()) GTEST_SKIP() << "no Xvfb";
  std::unique_ptr<platform::WindowScreen> window =
      platform::WindowScreen::Open(server.Name().c_str());
  ASSERT_NE(window, nullptr);
  window->EnterGraphics();
  DrawScene(*window);
  window->FinishPicture();

  PictureRun run;
  run.screen->EnterGraphics();
  DrawScene(*run.screen);
  run.screen->LeaveGraphics();
  Png png(run.Plot("picture-0001.png"));
  ASSERT_TRUE(png.Ok());

  // The screenshot, taken through a connection of its own.
  Display* viewer = XOpenDisplay(server.Name().c_str());
  ASSERT_NE(viewer, nullptr);
  // The window is expected at the root's top-left corner and at the picture's 640 by 480 size,
  // matching the file pixel for pixel.
  XImage* shot = XGetImage(viewer, DefaultRootWindow(viewer), 0, 0, 640, 480, AllPlanes, ZPixmap);
  ASSERT_NE(shot, nullptr);
  int differing = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      differing += (XGetPixel(shot, x, y) & 0xFFFFFF) != png.Pixel(x, y);
  XDestroyImage(shot);
  EXPECT_EQ(differing, 0);

  // Covered and uncovered again, the window is repainted from its image.
  XSetWindowAttributes attributes{};
  // Override-redirect keeps a window manager from moving the white cover, and its 700 by 500 size
  // hides the whole picture.
  attributes.override_redirect = True;
  attributes.background_pixel = WhitePixel(viewer, DefaultScreen(viewer));
  Window cover =
      XCreateWindow(viewer, DefaultRootWindow(viewer), 0, 0, 700, 500, 0, CopyFromParent,
                    InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  XMapWindow(viewer, cover);
  XSync(viewer, False);
  // Destroying the cover exposes the window again, which sends expose events to the window's own
  // connection.
  XDestroyWindow(viewer, cover);
  XSync(viewer, False);
  // Up to ten rounds of 100 ms each: events are handled as long as any arrive, stopping at the
  // first quiet poll.
  for (int i = 0; i < 10; ++i) {
    pollfd watched{window->ConnectionFd(), POLLIN, 0};
    if (poll(&watched, 1, 100) <= 0) break;
    window->HandleEvents();
  }
  XSync(viewer, False);
  shot = XGetImage(viewer, DefaultRootWindow(viewer), 0, 0, 640, 480, AllPlanes, ZPixmap);
  ASSERT_NE(shot, nullptr);
  // A border pixel and a background pixel show that the repaint covered both drawn and empty
  // areas.
  EXPECT_EQ(XGetPixel(shot, 0, 240) & 0xFFFFFF, kRed);
  EXPECT_EQ(XGetPixel(shot, 600, 400) & 0xFFFFFF, kBlack);
  XDestroyImage(shot);

  window->LeaveGraphics();
  XSync(viewer, False);
  EXPECT_EQ(ViewableWindows(viewer), 0) << "the window closes when graphics mode ends";
  XCloseDisplay(viewer);
}

}  // namespace
