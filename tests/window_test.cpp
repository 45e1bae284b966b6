// The window host under Xvfb: the window's 4:3 shape and the page it shows, letterboxing and the
// three filters, the key codes and the host's own keys, screenshots, full screen, closing, the
// timing figures of --stats, and the timeline's keys on the show itself (pause, steps, scenes,
// seeks, and the replay line). A probe program shows a known page (tests/window_probe.h).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/options.h"
#include "display/host.h"
#include "tests/window_fixture.h"

namespace {

using namespace std::chrono_literals;

// ---- Images ----

bool Near(Rgb a, Rgb b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

// Every cell of the probe's page at its place in the image, in its exact colour.
void ExpectCells(const Image& image, const Rect& rect) {
  for (int j = 0; j < ProbeRows; ++j) {
    for (int i = 0; i < ProbeColumns; ++i) {
      const int x = ScreenX(rect, i * ProbeCell + ProbeCell / 2);
      const int y = ScreenY(rect, j * ProbeCell + ProbeCell / 2);
      EXPECT_EQ(image.At(x, y), CellColour(i, j))
          << "cell " << i << ", " << j << " at " << x << ", " << y;
    }
  }
}

// The picture fills `rect` exactly: the outer cells reach its edges, black lies just outside.
void ExpectEdges(const Image& image, const Rect& rect) {
  const int left = rect.x;
  const int right = rect.x + rect.w - 1;
  const int top = rect.y;
  const int bottom = rect.y + rect.h - 1;
  const int x =
      ScreenX(rect, 4 * ProbeCell + ProbeCell / 2);  // through the middle of cell column 4
  const int y = ScreenY(rect, 2 * ProbeCell + ProbeCell / 2);  // and of cell row 2
  const Rgb black{0, 0, 0};
  EXPECT_TRUE(Near(image.At(left, y), CellColour(0, 2), 2)) << image.At(left, y);
  EXPECT_TRUE(Near(image.At(right, y), CellColour(7, 2), 2)) << image.At(right, y);
  EXPECT_TRUE(Near(image.At(x, top), CellColour(4, 0), 2)) << image.At(x, top);
  EXPECT_TRUE(Near(image.At(x, bottom), CellColour(4, 4), 2)) << image.At(x, bottom);
  if (left > 0) {
    EXPECT_EQ(image.At(left - 1, y), black);
  }
  if (right + 1 < image.width) {
    EXPECT_EQ(image.At(right + 1, y), black);
  }
  if (top > 0) {
    EXPECT_EQ(image.At(x, top - 1), black);
  }
  if (bottom + 1 < image.height) {
    EXPECT_EQ(image.At(x, bottom + 1), black);
  }
}

// Along a column through the cells' middles, and along a row, the pixels that are none of the
// cells' colours: each boundary the line crosses blends into none, one or a ramp of them.
int Blended(const Image& image, const Rect& rect) {
  int blended = 0;
  const int column = 3;
  const int x = ScreenX(rect, column * ProbeCell + ProbeCell / 2);
  for (int y = rect.y; y < rect.y + rect.h; ++y) {
    bool known = false;
    for (int j = 0; j < ProbeRows; ++j) {
      known = known || Near(image.At(x, y), CellColour(column, j), 2);
    }
    blended += known ? 0 : 1;
  }
  const int row = 2;
  const int y = ScreenY(rect, row * ProbeCell + ProbeCell / 2);
  for (int x = rect.x; x < rect.x + rect.w; ++x) {
    bool known = false;
    for (int i = 0; i < ProbeColumns; ++i) {
      known = known || Near(image.At(x, y), CellColour(i, row), 2);
    }
    blended += known ? 0 : 1;
  }
  return blended;
}

// The probe's settings for drawing with this renderer of SDL's, or (empty) as the host chooses,
// with Mesa on one thread.
std::vector<std::string> RendererEnvironment(const std::string& renderer) {
  std::vector<std::string> environment = {"LP_NUM_THREADS=1"};
  if (!renderer.empty()) environment.push_back("SDL_RENDER_DRIVER=" + renderer);
  // Mesa's OpenGL drivers keep allocations that SDL_Quit, unloading them as the program ends,
  // leaves behind; the sanitizer build's leak check could show them only as an unknown module.
  if (renderer == "opengl") environment.push_back("LSAN_OPTIONS=detect_leaks=0");
  return environment;
}

// ---- The tests ----

TEST(WindowOptionsTest, FilterAndStats) {
  struct Case {
    std::vector<std::string> arguments;
    ScaleFilter filter;
    bool stats;
    bool good;
  };
  const std::vector<Case> cases = {
      {{}, ScaleFilter::Sharp, false, true},
      {{"--filter", "nearest"}, ScaleFilter::Nearest, false, true},
      {{"--filter=smooth", "--stats"}, ScaleFilter::Smooth, true, true},
      {{"--filter", "sharp", "--scale", "2", "--fullscreen"}, ScaleFilter::Sharp, false, true},
      {{"--filter", "blurry"}, ScaleFilter::Sharp, false, false},
      {{"--filter"}, ScaleFilter::Sharp, false, false},
      {{"--stats=1"}, ScaleFilter::Sharp, false, false},
  };
  for (const Case& c : cases) {
    const ParsedOptions parsed = ParseOptions(c.arguments);
    EXPECT_EQ(parsed.error.empty(), c.good) << parsed.error;
    if (!c.good) continue;
    EXPECT_EQ(parsed.options.window.filter, c.filter);
    EXPECT_EQ(parsed.options.window.stats, c.stats);
  }
}

TEST(WindowOptionsTest, BadFilterIsAUsageError) {
  char directory[] = "/tmp/window_test.XXXXXX";
  ASSERT_NE(mkdtemp(directory), nullptr);
  const std::string err = std::string(directory) + "/err.txt";
  const pid_t pid = Spawn({BOWALURET_BINARY, "--filter", "blurry"}, directory,
                          std::string(directory) + "/out.txt", err);
  EXPECT_EQ(WaitFor(pid, Deadline), 2);
  EXPECT_NE(ReadWhole(err).find("bad value for --filter: 'blurry'"), std::string::npos)
      << ReadWhole(err);
  std::filesystem::remove_all(directory);
}

// No display at all (and SDL's invisible fall-back drivers not asked for): exit 1 and one line
// with a hint, with a runtime folder where a Wayland display would be and without one.
TEST(WindowOptionsTest, NoDisplayEndsWithAHint) {
  char directory[] = "/tmp/window_test.XXXXXX";
  ASSERT_NE(mkdtemp(directory), nullptr);
  const std::string err = std::string(directory) + "/err.txt";
  const std::string runtime = std::string(directory) + "/runtime";
  std::filesystem::create_directory(runtime);
  for (const std::string& runtimeSetting : {std::string("-u"), "XDG_RUNTIME_DIR=" + runtime}) {
    SCOPED_TRACE(runtimeSetting);
    std::vector<std::string> command = {"/usr/bin/env",    "-u", "DISPLAY",        "-u",
                                        "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER"};
    command.push_back(runtimeSetting);
    if (runtimeSetting == "-u") command.push_back("XDG_RUNTIME_DIR");
    command.push_back(BOWALURET_BINARY);
    const pid_t pid = Spawn(command, directory, std::string(directory) + "/out.txt", err);
    EXPECT_EQ(WaitFor(pid, Deadline), 1);
    const std::string said = ReadWhole(err);
    EXPECT_EQ(said.rfind("bowaluret: no display to open a window on", 0), 0u) << said;
    EXPECT_NE(said.find("; try --headless --record show.mp4\n"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  }
  std::filesystem::remove_all(directory);
}

// The processor's scaling (no graphics card here) and a renderer's, Mesa's OpenGL standing in
// for a card.
TEST_F(WindowTest, ShowsThePageAtFourToThreeCentredOnBlack) {
  struct Case {
    int width, height;
    Rect picture;
  };
  const std::vector<Case> cases = {
      {960, 720, {0, 0, 960, 720}},
      {1200, 720, {120, 0, 960, 720}},  // wider: bars left and right
      {960, 900, {0, 90, 960, 720}},    // taller: bars above and below
      {640, 480, {0, 0, 640, 480}},     // smaller than the pre-scale of the first size
      {1111, 833, {0, 0, 1111, 833}},   // no whole multiple of anything
  };
  for (const char* renderer : {"", "opengl"}) {
    SCOPED_TRACE(renderer);
    ASSERT_NO_FATAL_FAILURE(StartProbe(UntilEnded, {}, RendererEnvironment(renderer)));
    // scale 3: 960 × 720, the 4:3 shape of 320 × 200 with pixels 1.2 times as tall as wide
    ASSERT_TRUE(WaitForSize(960, 720));
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
      Shell("xdotool windowsize " + window_ + " " + std::to_string(c.width) + " " +
            std::to_string(c.height));
      ASSERT_TRUE(WaitForSize(c.width, c.height));
      const Image image = CaptureWhen(window_, "window.png", [&](const Image& shot) {
        return shot.width == c.width && ShowsCells(shot, c.picture);
      });
      ASSERT_EQ(image.width, c.width);
      ASSERT_EQ(image.height, c.height);
      ExpectCells(image, c.picture);
      ExpectEdges(image, c.picture);
    }
    EXPECT_EQ(StopProbe(), 0) << Err();
  }
}

// Along a line through cell boundaries, pixels that are none of the cells' colours: nearest has
// none, sharp at most one at each boundary, smooth a ramp of several.
TEST_F(WindowTest, FiltersBlendBoundariesAsTheyShould) {
  struct Case {
    const char* filter;
    const char* renderer;  // empty: the host's own choice
    int leastBlended, mostBlended;
  };
  // 1111 × 833: 4 boundaries down a column, 7 across a row
  const std::vector<Case> cases = {
      {"nearest", "", 0, 0},
      {"sharp", "", 0, 11},
      {"smooth", "", 2 * 11, 1000},
      {"sharp", "opengl", 0, 11},  // the path of a graphics card, drawn here by Mesa
      {"sharp", "software", 0, 11},
      {"smooth", "opengl", 2 * 11, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.filter) + " " + c.renderer);
    ASSERT_NO_FATAL_FAILURE(
        StartProbe(UntilEnded, {"--filter", c.filter}, RendererEnvironment(c.renderer)));
    Shell("xdotool windowsize " + window_ + " 1111 833");
    ASSERT_TRUE(WaitForSize(1111, 833));
    const Rect rect{0, 0, 1111, 833};
    const Image image = CaptureCells(window_, "window.png", rect);
    ASSERT_EQ(image.width, 1111);
    ExpectCells(image, rect);
    const int blended = Blended(image, rect);
    EXPECT_GE(blended, c.leastBlended);
    EXPECT_LE(blended, c.mostBlended);
    EXPECT_EQ(StopProbe(), 0) << Err();
  }
}

// Every key-down adds its code, the host's own keys add none; F12 writes a screenshot here. A key
// pressed while the show is paused (F5) reaches it once it plays on.
TEST_F(WindowTest, KeysReachTheShowAsThePcQueuesThem) {
  struct Case {
    const char* key;  // as xdotool names it
    std::vector<int> codes;
  };
  const std::vector<Case> cases = {
      {"a", {97}},         {"shift+a", {65}},  {"5", {53}},
      {"shift+5", {37}},   {"space", {32}},    {"Return", {13}},
      {"Escape", {27}},    {"BackSpace", {8}}, {"Tab", {9}},
      {"ctrl+c", {3}},     {"ctrl+a", {1}},    {"ctrl+z", {26}},
      {"Up", {0, 72}},     {"Down", {0, 80}},  {"Left", {0, 75}},
      {"Right", {0, 77}},  {"Home", {0, 71}},  {"End", {0, 79}},
      {"Prior", {0, 73}},  {"Next", {0, 81}},  {"Insert", {0, 82}},
      {"Delete", {0, 83}}, {"F1", {}},         {"F1", {}},
      {"KP_Up", {0, 72}},  {"KP_8", {56}},     {"ctrl+Pause", {0, 0}},
      {"F12", {}},         {"alt+Return", {}}, {"alt+Return", {}},
      {"F11", {}},         {"F11", {}},        {"shift_L", {}},
      {"F5", {}},          {"b", {98}},        {"F5", {}},
  };
  ASSERT_NO_FATAL_FAILURE(StartProbe(UntilEnded, {}));
  std::string keys;
  std::vector<int> expected;
  for (const Case& c : cases) {
    keys += std::string(" ") + c.key;
    expected.insert(expected.end(), c.codes.begin(), c.codes.end());
  }
  Shell("xdotool key --delay 40" + keys);
  expected.push_back('q');
  EXPECT_EQ(StopProbe(), 0) << Err();
  EXPECT_EQ(KeyCodes(), expected);
  EXPECT_NE(Err().find("screenshot saved as " + directory_ + "/bowaluret-"), std::string::npos)
      << Err();
}

// F1 and F2 draw their boxes over the window's picture, the keys' at the top left and the info
// at the bottom left, through the processor's scaling and a renderer's; a screenshot keeps the
// show's own picture, and pressed again they leave it.
TEST_F(WindowTest, OverlaysCoverThePictureButNeverTheScreenshot) {
  for (const char* renderer : {"", "opengl"}) {
    SCOPED_TRACE(renderer);
    ASSERT_NO_FATAL_FAILURE(StartProbe(UntilEnded, {}, RendererEnvironment(renderer)));
    ASSERT_TRUE(WaitForSize(960, 720));
    const Rect whole{0, 0, 960, 720};
    const int corners[2][2] = {{12, 12}, {12, 695}};  // inside each box's padding
    // Three quarters of a dark box over the cell's colour.
    const auto dark = [](const Image& image, const int corner[2]) {
      const Rgb under = CellColour(0, corner[1] / 144);
      const Rgb shown = image.At(corner[0], corner[1]);
      return shown.r + shown.g + shown.b < (under.r + under.g + under.b) / 2 + 40;
    };
    Shell("xdotool key F1 F2");
    const Image covered = CaptureWhen(window_, "covered.png", [&](const Image& image) {
      return image.width == 960 && dark(image, corners[0]) && dark(image, corners[1]);
    });
    ASSERT_EQ(covered.width, 960);
    for (const auto& corner : corners)
      EXPECT_TRUE(dark(covered, corner)) << covered.At(12, corner[1]);
    EXPECT_EQ(covered.At(ScreenX(whole, 300), ScreenY(whole, 100)), CellColour(7, 2));
    const Shot shot = Screenshot();
    ExpectCells(ReadRgbPng(shot.path), {0, 0, 1280, 960});
    Shell("xdotool key F1 F2");
    ExpectCells(CaptureCells(window_, "uncovered.png", whole), whole);
    EXPECT_EQ(StopProbe(), 0) << Err();
    EXPECT_EQ(KeyCodes(), std::vector<int>{'q'});
  }
}

TEST_F(WindowTest, HeldKeyRepeats) {
  ASSERT_NO_FATAL_FAILURE(StartProbe(UntilEnded, {}));
  Shell("xdotool keydown x");
  EXPECT_TRUE(WaitUntil([&] { return KeyCodes().size() >= 3; })) << Out();
  Shell("xdotool keyup x");
  EXPECT_EQ(StopProbe(), 0) << Err();
  const std::vector<int> codes = KeyCodes();
  ASSERT_GE(codes.size(), 3u);
  for (std::size_t i = 0; i + 1 < codes.size(); ++i) EXPECT_EQ(codes[i], 'x');
}

// SDL must not take the signals: SIGINT is the break key (code 3), SIGTERM ends the program.
TEST_F(WindowTest, SignalsKeepTheirMeaningWithTheWindowOpen) {
  ASSERT_NO_FATAL_FAILURE(StartProbe(UntilEnded, {}));
  kill(probe_, SIGINT);
  EXPECT_TRUE(WaitUntil([&] { return !KeyCodes().empty(); })) << Err();
  EXPECT_EQ(waitpid(probe_, nullptr, WNOHANG), 0) << "SIGINT ended the program";
  kill(probe_, SIGTERM);
  EXPECT_EQ(WaitFor(probe_, Deadline), 128 + SIGTERM) << Err();
  probe_ = -1;
  EXPECT_EQ(KeyCodes(), std::vector<int>{3});
}

// F12: the refresh on the screen at 1280 × 960, named by date and refresh number.
TEST_F(WindowTest, ScreenshotIsTheShownPictureAt1280By960) {
  ASSERT_NO_FATAL_FAILURE(StartProbe(UntilEnded, {"--scale", "1"}));
  Shell("xdotool key F12");
  std::string name;
  const std::regex pattern("bowaluret-\\d{8}-\\d{6}-r(\\d{6})\\.png");
  std::smatch match;
  ASSERT_TRUE(WaitUntil([&] {
    for (const auto& entry : std::filesystem::directory_iterator(directory_)) {
      const std::string file = entry.path().filename().string();
      if (std::regex_match(file, match, pattern)) name = file;
    }
    return !name.empty();
  })) << Err();
  ASSERT_TRUE(std::regex_match(name, match, pattern));
  EXPECT_GE(std::stoi(match[1]), 10);  // the probe shows its page from refresh 1 on
  const Image shot = ReadRgbPng(directory_ + "/" + name);
  ASSERT_EQ(shot.width, 1280);
  ASSERT_EQ(shot.height, 960);
  ExpectCells(shot, {0, 0, 1280, 960});
  ExpectEdges(shot, {0, 0, 1280, 960});
  // Sharp: 4 times across, 5 times down and smoothly back to 960, which puts every edge of the
  // 40-pixel cells (192 rows) between two rows of the screenshot.
  EXPECT_EQ(Blended(shot, {0, 0, 1280, 960}), 0);
  EXPECT_EQ(StopProbe(), 0) << Err();
  EXPECT_NE(Err().find("screenshot saved as " + directory_ + "/" + name), std::string::npos)
      << Err();
}

// Full screen granted by a window manager, on the desktop's resolution.
TEST_F(WindowTest, AltEnterAndF11ToggleFullScreen) {
  ASSERT_NO_FATAL_FAILURE(StartWindowManager());
  ASSERT_NO_FATAL_FAILURE(StartProbe(UntilEnded, {}));
  ASSERT_TRUE(WaitForSize(960, 720));
  const Rect picture{0, 32, 1280, 960};
  for (const char* key : {"alt+Return", "F11"}) {
    SCOPED_TRACE(key);
    Shell(std::string("xdotool key ") + key);
    ASSERT_TRUE(WaitForSize(1280, 1024));
    const Image screen = CaptureCells("root", "screen.png", picture);
    ASSERT_EQ(screen.width, 1280);
    ExpectCells(screen, picture);
    ExpectEdges(screen, picture);
    Shell(std::string("xdotool key ") + key);
    ASSERT_TRUE(WaitForSize(960, 720));
  }
  EXPECT_EQ(StopProbe(), 0) << Err();
  EXPECT_EQ(KeyCodes(), std::vector<int>{'q'});
}

// Without a window manager (a bare X server, a kiosk) nothing grants full screen: the window
// covers the screen by its own place and size, through the processor's scaling and a renderer's,
// and takes back where it was and how large.
TEST_F(WindowTest, WithoutAWindowManagerFullScreenCoversTheScreenAndGoesBack) {
  const Rect screenArea{0, 0, 1280, 1024};
  const Rect picture{0, 32, 1280, 960};
  const auto at = [&](const Rect& place) {
    return WaitUntil([&] {
      const Rect now = Geometry();
      return now.x == place.x && now.y == place.y && now.w == place.w && now.h == place.h;
    });
  };
  for (const char* renderer : {"", "opengl"}) {
    SCOPED_TRACE(renderer);
    ASSERT_NO_FATAL_FAILURE(StartProbe(UntilEnded, {}, RendererEnvironment(renderer)));
    const Rect placed{40, 30, 960, 720};
    Shell("xdotool windowmove " + window_ + " 40 30");
    ASSERT_TRUE(at(placed));
    for (const char* key : {"alt+Return", "F11"}) {
      SCOPED_TRACE(key);
      Shell(std::string("xdotool key ") + key);
      ASSERT_TRUE(at(screenArea)) << Geometry().w << " x " << Geometry().h;
      const Image screen = CaptureCells("root", "screen.png", picture);
      ASSERT_EQ(screen.width, 1280);
      ExpectCells(screen, picture);
      ExpectEdges(screen, picture);
      Shell(std::string("xdotool key ") + key);
      ASSERT_TRUE(at(placed)) << Geometry().x << ", " << Geometry().y;
      const Rect whole{0, 0, 960, 720};
      ExpectCells(CaptureCells(window_, "window.png", whole), whole);
    }
    EXPECT_EQ(StopProbe(), 0) << Err();
    EXPECT_EQ(Err(), "");
  }
  // Full screen from the start, and exclusive, which needs a manager to grant it, said once.
  for (const char* option : {"--fullscreen", "--fullscreen=exclusive"}) {
    SCOPED_TRACE(option);
    ASSERT_NO_FATAL_FAILURE(StartProbe(UntilEnded, {option}));
    ASSERT_TRUE(at(screenArea));
    ExpectCells(CaptureCells("root", "screen.png", picture), picture);
    for (int i = 0; i < 3; ++i) {
      Shell("xdotool key F11");
      ASSERT_TRUE(at(i % 2 == 0 ? Rect{160, 152, 960, 720} : screenArea)) << i;
    }
    EXPECT_EQ(StopProbe(), 0) << Err();
    EXPECT_EQ(Err(), std::string(option) == "--fullscreen"
                         ? ""
                         : "bowaluret: no window manager to grant exclusive full screen; the "
                           "window covers the desktop as it is\n");
  }
}

// Xvfb has a single mode, at 60 Hz or none: exclusive full screen says in one line that there is
// no mode at the show's rate, once however often F11 comes back to it, and is the desktop's, the
// picture 4:3 in it.
TEST_F(WindowTest, ExclusiveFullScreenWithoutAModeAtTheShowsRateIsTheDesktops) {
  ASSERT_NO_FATAL_FAILURE(StartWindowManager());
  ASSERT_NO_FATAL_FAILURE(StartProbe(UntilEnded, {"--fullscreen=exclusive", "--stats"}));
  ASSERT_TRUE(WaitForSize(1280, 1024));
  const Image screen = CaptureCells("root", "screen.png", {0, 32, 1280, 960});
  ExpectCells(screen, {0, 32, 1280, 960});
  ExpectEdges(screen, {0, 32, 1280, 960});
  for (const auto& [width, height] : {std::pair{960, 720}, std::pair{1280, 1024}}) {
    Shell("xdotool key F11");
    ASSERT_TRUE(WaitForSize(width, height)) << width;
  }
  EXPECT_EQ(StopProbe(), 0) << Err();
  const std::string err = Err();
  const std::string said = err.substr(0, err.find('\n'));
  EXPECT_TRUE(std::regex_match(said, std::regex("bowaluret: no display mode near 70\\.086 Hz or a "
                                                "multiple of it in the desktop's shape \\(modes: "
                                                "(\\d+ Hz|unknown rate)\\); using desktop full "
                                                "screen")))
      << err;
  EXPECT_EQ(err.find("no display mode", said.size()), std::string::npos) << err;
  EXPECT_TRUE(std::regex_search(err, std::regex("display \\d+ Hz\\)"))) << err;
}

// At once: the probe, given an hour, ends within the deadline.
TEST_F(WindowTest, ClosingTheWindowEndsWithZero) {
  ASSERT_NO_FATAL_FAILURE(StartProbe(UntilEnded, {}));
  Shell(std::string(CLOSE_WINDOW) + " " + window_);
  EXPECT_EQ(WaitFor(probe_, Deadline), 0) << Err();
  probe_ = -1;
  EXPECT_EQ(KeyCodes(), std::vector<int>{});
}

// A window destroyed by another program (no window manager asked) ends the program as a closed
// one does, without the X error that SDL's own error handling would print and end on.
TEST_F(WindowTest, AWindowDestroyedFromOutsideEndsWithZero) {
  for (const char* renderer : {"", "opengl"}) {
    SCOPED_TRACE(renderer);
    ASSERT_NO_FATAL_FAILURE(StartProbe(UntilEnded, {}, RendererEnvironment(renderer)));
    Shell("xdotool windowclose " + window_);
    EXPECT_EQ(WaitFor(probe_, Deadline), 0) << Err();
    probe_ = -1;
    EXPECT_EQ(Err().find("X Error"), std::string::npos) << Err();
  }
}

// ---- The screen saver's window ----

// A window as a screen saver makes one, 400 × 400 at (100, 60), named by -window-id or by
// XSCREENSAVER_WINDOW with -root: the show draws into it alone, 4:3 with black above and below,
// by the processor and through a renderer; and when the window is destroyed the program, which
// would play round after round, ends with 0 and without a word (no X error).
TEST_F(WindowTest, TheScreenSaverDrawsIntoItsWindowAloneUntilItGoes) {
  struct Case {
    bool root;  // -root and XSCREENSAVER_WINDOW, else -window-id
    const char* renderer;
  };
  const Image before = Capture("root", "before.png");
  ASSERT_EQ(before.width, 1280);
  const Rect window{100, 60, 400, 400};
  const Rect picture{100, 110, 400, 300};
  const auto inside = [](const Rect& r, int x, int y) {
    return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
  };
  struct Counts {
    int shown = 0;           // pixels of the picture not black
    int barsNotBlack = 0;    // of the window's bars
    int changedOutside = 0;  // of the screen outside the window
  };
  const auto count = [&](const Image& screen) {
    const Rgb black{0, 0, 0};
    Counts counts;
    for (int y = 0; y < screen.height; ++y) {
      for (int x = 0; x < screen.width; ++x) {
        if (inside(picture, x, y)) {
          counts.shown += screen.At(x, y) != black ? 1 : 0;
        } else if (inside(window, x, y)) {
          counts.barsNotBlack += screen.At(x, y) != black ? 1 : 0;
        } else {
          counts.changedOutside += screen.At(x, y) != before.At(x, y) ? 1 : 0;
        }
      }
    }
    return counts;
  };
  for (const Case& c : {Case{false, ""}, Case{true, ""}, Case{false, "opengl"}}) {
    SCOPED_TRACE(std::string(c.root ? "-root" : "-window-id") + " " + c.renderer);
    // The id of an earlier case's window, gone now, must not pass for this one's.
    const std::string made = directory_ + "/window.txt";
    std::filesystem::remove(made);
    const pid_t saverWindow = Spawn({SAVER_WINDOW, "100", "60", "400", "400"}, directory_, made,
                                    directory_ + "/window-err.txt");
    WaitUntil([&] { return ReadWhole(made).find('\n') != std::string::npos; });
    const std::string id = ReadWhole(made).substr(0, ReadWhole(made).find('\n'));
    ASSERT_FALSE(id.empty()) << ReadWhole(directory_ + "/window-err.txt");
    std::vector<std::string> environment = RendererEnvironment(c.renderer);
    std::vector<std::string> arguments = {BOWALURET_BINARY, "-window-id", id};
    if (c.root) {
      arguments = {BOWALURET_BINARY, "-root"};
      environment.push_back("XSCREENSAVER_WINDOW=" + std::to_string(std::stoul(id, nullptr, 16)));
    }
    probe_ =
        Spawn(arguments, directory_, directory_ + "/out.txt", directory_ + "/err.txt", environment);
    // Once the show draws there (the saver's window is not black before) and the title's flames
    // have come up.
    const Image screen = CaptureWhen("root", "screen.png", [&](const Image& image) {
      if (image.width != 1280) return false;
      const Counts counts = count(image);
      return counts.barsNotBlack == 0 && counts.shown > picture.w * picture.h / 10;
    });
    ASSERT_EQ(screen.width, 1280);
    const Counts counts = count(screen);
    EXPECT_GT(counts.shown, picture.w * picture.h / 10);
    EXPECT_EQ(counts.barsNotBlack, 0);
    EXPECT_EQ(counts.changedOutside, 0);
    kill(saverWindow, SIGTERM);
    EXPECT_EQ(WaitFor(saverWindow, Deadline), 0);
    EXPECT_EQ(WaitFor(probe_, Deadline), 0) << Err();
    probe_ = -1;
    EXPECT_EQ(Err(), "");
    EXPECT_EQ(Out(), "");
  }
}

// A screen saver's window that is not there, or an XSCREENSAVER_WINDOW that names no window id
// (read as decimal, or hexadecimal after 0x, of 32 bits), is said in one line, before any X error
// could be, and the program ends with 1.
TEST_F(WindowTest, AScreenSaverWindowThatIsNotThereIsSaidInOneLine) {
  struct Case {
    std::vector<std::string> arguments, environment;
    std::string said;  // between "bowaluret: " and the hint
  };
  const std::string missing = "0x1fe00001";  // the last client's range, never handed out here
  const std::string noId =
      "XSCREENSAVER_WINDOW is no window id (decimal, or hexadecimal after 0x, of 32 bits): ";
  const auto root = [](const std::string& value, const std::string& said) {
    return Case{{BOWALURET_BINARY, "-root"}, {"XSCREENSAVER_WINDOW=" + value}, said};
  };
  const Case cases[] = {
      {{BOWALURET_BINARY, "-window-id", missing}, {}, "no window " + missing + " to draw into"},
      root(missing, "no window " + missing + " to draw into"),
      root("0777", "no window 0x309 to draw into"),  // 777, not octal
      root("-1", noId + "'-1'"),
      root("0x100000000", noId + "'0x100000000'"),
      root("4294967296", noId + "'4294967296'"),
      root("junk", noId + "'junk'"),
      root("0x", noId + "'0x'"),
      root("0x50djunk", noId + "'0x50djunk'"),
      root("0x50\n\x1b[2J", noId + "'0x50\\n\\x1b[2J'"),
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[1] + " " + (c.environment.empty() ? "" : c.environment[0]));
    probe_ = Spawn(c.arguments, directory_, directory_ + "/out.txt", directory_ + "/err.txt",
                   c.environment);
    EXPECT_EQ(WaitFor(probe_, Deadline), 1);
    probe_ = -1;
    EXPECT_EQ(Err(), "bowaluret: " + c.said + "; try --headless --record show.mp4\n");
  }
}

// ---- The whole show, driven from outside as a viewer would ----

struct SceneRange {
  std::string name;
  std::size_t first, last;  // refresh numbers
};

// DIR/scenes.tsv of a running show: a line for every scene that has ended.
std::vector<SceneRange> EndedScenes(const std::string& frames) {
  std::vector<SceneRange> scenes;
  std::istringstream lines(ReadWhole(frames + "/scenes.tsv"));
  SceneRange scene;
  while (lines >> scene.name >> scene.first >> scene.last) scenes.push_back(scene);
  return scenes;
}

// The frames a scene showed: its refreshes with each run of one image counted once. A slow
// frame in real time is shown by more refreshes, never as another image.
std::vector<std::string> ShownFrames(const std::vector<std::string>& hashes,
                                     const SceneRange& scene) {
  std::vector<std::string> frames;
  for (std::size_t k = scene.first; k <= scene.last && k <= hashes.size(); ++k) {
    if (frames.empty() || frames.back() != hashes[k - 1]) frames.push_back(hashes[k - 1]);
  }
  return frames;
}

// Keys pressed with xdotool at chosen moments shorten exactly the title, ripple and erosion
// scenes; Ctrl+C in the window and SIGINT in the terminal are key presses and end nothing; the
// screenshots show the scenes at 4:3; the show ends by itself with exit code 0. Until the ripple
// scene, whose end depends on when its key comes, the window shows exactly the frames of a
// headless run with the same seed and an early key.
TEST_F(WindowTest, TheWholeShowPlaysAndKeysShortenOnlyTheirScenes) {
  const std::string frames = directory_ + "/frames";
  const std::string hashes = directory_ + "/hashes.tsv";
  const pid_t show =
      Spawn({BOWALURET_BINARY, "--seed", "7", "--frames", frames, "--hashes", hashes, "--stats"},
            directory_, directory_ + "/out.txt", directory_ + "/err.txt");
  ASSERT_NO_FATAL_FAILURE(FindWindow());
  // Until `count` scenes have ended.
  auto awaitScenes = [&](std::size_t count) {
    return WaitUntil([&] { return EndedScenes(frames).size() >= count; });
  };
  const Rgb black{0, 0, 0};
  const auto point = [](const Image& image, double vx, double vy) {
    return image.At(ScreenX({0, 0, image.width, image.height}, vx),
                    ScreenY({0, 0, image.width, image.height}, vy));
  };

  // The title, long before its minimum time: Ctrl+C in the window, then a key.
  std::this_thread::sleep_for(1500ms);
  Shell("xdotool key ctrl+c");
  // Once the bar and the flames are up.
  const Image title = CaptureWhen(window_, "title.png", [&](const Image& image) {
    return image.width > 0 && point(image, 10, 100) != black && point(image, 300, 190) != black;
  });
  Shell("xdotool key space");
  // The slide tests no key: a SIGINT there waits for the ripple scene's flush.
  ASSERT_TRUE(awaitScenes(2));
  kill(show, SIGINT);
  // A key one second into the ripple scene, one second into the erosion, and in the finale.
  ASSERT_TRUE(awaitScenes(4));
  std::this_thread::sleep_for(1s);
  Shell("xdotool key space");
  ASSERT_TRUE(awaitScenes(6));
  std::this_thread::sleep_for(1s);
  Shell("xdotool key space");
  // Once the red growth shows, which it does from the erosion's first frames.
  const auto grown = [&](const Image& image) {
    const Rgb growth = point(image, 2, 2);  // grows from the border
    return growth.r > 2 * (growth.g + growth.b);
  };
  const Image erosion = CaptureWhen(
      window_, "erosion.png", [&](const Image& image) { return image.width > 0 && grown(image); });
  ASSERT_TRUE(awaitScenes(8));
  Shell("xdotool key space");
  ASSERT_EQ(WaitFor(show, Deadline), 0) << Err();
  EXPECT_NE(Err().find("window statistics"), std::string::npos) << Err();

  const std::vector<SceneRange> scenes = EndedScenes(frames);
  ASSERT_EQ(scenes.size(), 9u);
  const char* names[] = {"PlayTitleScene",    "PlayPictureReveal",   "PlayPictureSlideAndSettle",
                         "PlayPictureFadeIn", "PlayRippleScene",     "PlayCurtainScene",
                         "PlayErosionScene",  "PlayWipeTransitions", "PlayFinale"};
  for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(scenes[i].name, names[i]);

  // The same seed headless, with its key long before the title's minimum time as well.
  const std::string reference = directory_ + "/reference";
  const pid_t headless =
      Spawn({BOWALURET_BINARY, "--headless", "--seed", "7", "--keys", "2", "--frames", reference,
             "--hashes", reference + ".tsv"},
            directory_, directory_ + "/reference-out.txt", directory_ + "/reference-err.txt");
  ASSERT_EQ(WaitFor(headless, Deadline), 0);
  const std::vector<SceneRange> referenceScenes = EndedScenes(reference);
  ASSERT_EQ(referenceScenes.size(), 9u);
  const std::vector<std::string> shown = RefreshHashes(hashes);
  const std::vector<std::string> expected = RefreshHashes(reference + ".tsv");
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(ShownFrames(shown, scenes[i]), ShownFrames(expected, referenceScenes[i]))
        << names[i] << " showed other frames in the window";
  }
  // The ripple ended a second in, not after its 250 frames; the erosion at its shortest, after
  // frame 351 (the frame before it, the curtain's last, is on the screen when it begins).
  EXPECT_LT(ShownFrames(shown, scenes[4]).size(), 150u);
  EXPECT_NEAR(static_cast<double>(ShownFrames(shown, scenes[6]).size()), 351, 1);
  // The wipes and the finale kept their length: 151 of the wipes' 152 frames show while they
  // run (the last shows with the finale's first refresh), a few of them alike where a fold
  // moves only black; the finale's 476 refreshes at the least.
  EXPECT_GE(scenes[7].last - scenes[7].first + 1, 151u);
  EXPECT_GE(ShownFrames(shown, scenes[7]).size(), 140u);
  EXPECT_GE(scenes[8].last - scenes[8].first + 1, 476u);

  // The window at 4:3, the picture filling it: the bar and the flames in the title, the red
  // growth in the erosion.
  for (const Image* image : {&title, &erosion}) {
    ASSERT_GT(image->width, 0);
    EXPECT_EQ(image->width * 3, image->height * 4);
  }
  EXPECT_NE(point(title, 10, 100), black);   // the bar
  EXPECT_NE(point(title, 300, 190), black);  // the flames
  EXPECT_TRUE(grown(erosion)) << point(erosion, 2, 2);
}

// Three seconds of refreshes at the period of mode 13h, and every figure of --stats reported.
// How late refreshes come and how much processor time they take depends on the load of the
// machine, so those figures are printed, not judged; the benchmark's docs give them.
TEST_F(WindowTest, StatsReportEveryFigure) {
  ASSERT_NO_FATAL_FAILURE(StartProbe(3, {"--stats"}));
  EXPECT_EQ(WaitFor(probe_, Deadline), 0) << Err();
  probe_ = -1;
  const std::string err = Err();
  std::cout << err;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(err, m, std::regex("refreshes +(\\d+), (\\d+) of them presented")))
      << err;
  EXPECT_NEAR(std::stoi(m[1]), 3 * 70.086, 21);
  EXPECT_GT(std::stoi(m[2]), 0);
  EXPECT_TRUE(std::regex_search(err, std::regex("deadlines missed +\\d+"))) << err;
  ASSERT_TRUE(std::regex_search(
      err, m, std::regex("refresh interval +mean ([0-9.]+) ms, sd ([0-9.]+) ms, worst ([0-9.]+)")))
      << err;
  EXPECT_NEAR(std::stod(m[1]), 1796.0 / 125875 * 1000, 1.5);
  EXPECT_TRUE(std::regex_search(err, std::regex("first refresh +[0-9.]+ ms"))) << err;
  EXPECT_TRUE(std::regex_search(err, std::regex("cpu time +[0-9.]+ s in the show's [0-9.]+ s, "
                                                "[0-9.]+ %")))
      << err;
}

// The display's pace: one refresh a vblank, so the show runs at the rate SDL gives the display
// (Xvfb's, or 60 Hz where it says none), and --stats says so.
TEST_F(WindowTest, TheDisplaysPaceRunsAtTheDisplaysRate) {
  ASSERT_NO_FATAL_FAILURE(StartProbe(3, {"--stats", "--pace", "display"}));
  EXPECT_EQ(WaitFor(probe_, Deadline), 0) << Err();
  probe_ = -1;
  const std::string err = Err();
  std::smatch m;
  ASSERT_TRUE(std::regex_search(err, m, std::regex("display (\\d+) Hz"))) << err;
  const double hz = std::stod(m[1]);
  ASSERT_TRUE(std::regex_search(err, m, std::regex("refresh interval +mean ([0-9.]+) ms"))) << err;
  EXPECT_NEAR(std::stod(m[1]), 1000 / hz, 1.5);
  ASSERT_TRUE(std::regex_search(err, m, std::regex("pace +display, the show at ([0-9.]+)"))) << err;
  EXPECT_NEAR(std::stod(m[1]), hz * 1796 / 125875, 0.001);
  EXPECT_TRUE(std::regex_search(err, std::regex("presented never 0, once \\d+"))) << err;
}

// ---- The timeline ----

// Paused, the window holds one refresh; F6 steps on and Shift+F6 back, and every refresh it
// shows is the headless run's, pixel for pixel.
TEST_F(WindowTest, PauseHoldsARefreshAndStepsLandOnTheHeadlessRefreshes) {
  const std::vector<std::string> run = {"--seed", "11", "--filter", "smooth"};
  ASSERT_NO_FATAL_FAILURE(StartPaused(run, "slide"));
  const Shot paused = Screenshot();
  std::this_thread::sleep_for(1s);
  const Shot later = Screenshot();
  ASSERT_GT(paused.refresh, 0);
  EXPECT_EQ(later.refresh, paused.refresh);
  EXPECT_EQ(ReadWhole(later.path), ReadWhole(paused.path));
  Shell("xdotool key --delay 100 F6 F6 F6");
  const Shot stepped = ScreenshotWhen([&](long r) { return r >= paused.refresh + 3; });
  EXPECT_EQ(stepped.refresh, paused.refresh + 3);
  Shell("xdotool key shift+F6");
  const Shot back = ScreenshotWhen([&](long r) { return r != stepped.refresh; });
  EXPECT_EQ(back.refresh, paused.refresh + 2);
  EXPECT_EQ(QuitShow(), 0) << Err();
  for (const Shot* shot : {&paused, &stepped, &back}) {
    EXPECT_EQ(ReadWhole(shot->path), HeadlessStill(run, shot->refresh)) << "r" << shot->refresh;
  }
}

// F12 in a look saves what --still saves in it: the same scaler draws both.
TEST_F(WindowTest, AScreenshotInALookIsTheStillInThatLook) {
  for (const char* filter : {"crt", "integer"}) {
    SCOPED_TRACE(filter);
    const std::vector<std::string> run = {"--seed", "11", "--filter", filter};
    ASSERT_NO_FATAL_FAILURE(StartPaused(run, "fade"));
    const Shot shot = Screenshot();
    EXPECT_EQ(QuitShow(), 0) << Err();
    ASSERT_GT(shot.refresh, 0);
    EXPECT_EQ(ReadWhole(shot.path), HeadlessStill(run, shot.refresh)) << "r" << shot.refresh;
  }
}

// F8 goes to the first refresh of the next scene as scenes.tsv gives it, paused or not.
TEST_F(WindowTest, NextSceneLandsOnItsFirstRefresh) {
  const std::string reference = directory_ + "/reference";
  const ProgramRun headless =
      RunProgram({"--headless", "--seed", "11", "--frames", reference, "--to", "slide"});
  ASSERT_EQ(headless.exitCode, 0) << headless.err;
  const std::vector<SceneRange> scenes = EndedScenes(reference);
  ASSERT_GE(scenes.size(), 3u);
  ASSERT_NO_FATAL_FAILURE(StartShow({"--seed", "11"}));
  Shell("xdotool key F5 F8");
  const long reveal = static_cast<long>(scenes[1].first);
  EXPECT_EQ(ScreenshotWhen([&](long r) { return r >= reveal; }).refresh, reveal);
  // Playing, it goes on from there: by the pause at most the refreshes of the time the keys took
  // to come and go (two refreshes more for the one in progress and the one presented).
  const auto pressed = std::chrono::steady_clock::now();
  Shell("xdotool key F5 F8");
  std::this_thread::sleep_for(100ms);
  Shell("xdotool key F5");
  const Shot slide =
      ScreenshotWhen([&](long r) { return r >= static_cast<long>(scenes[2].first); });
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - pressed).count();
  EXPECT_GE(slide.refresh, static_cast<long>(scenes[2].first));
  EXPECT_LE(slide.refresh,
            static_cast<long>(scenes[2].first) + static_cast<long>(took * 70.086) + 2)
      << took << " s";
  EXPECT_EQ(QuitShow(), 0) << Err();
}

// F9 late in the show starts it again and runs it unseen to 5 s before: it lands on the refresh
// 350 periods back, the headless one, within the budget of a seek. The budget is measured here,
// on this build and this machine as loaded as it is: twice what a headless run of the program
// takes to make the same refreshes, its start and the art's unpacking included. A seek that
// waited for its refreshes or drew them would take many times that.
TEST_F(WindowTest, ASeekBackLandsExactlyAndSoon) {
  const std::vector<std::string> run = {"--seed", "11"};
  ASSERT_NO_FATAL_FAILURE(StartShow({"--seed", "11", "--from", "finale", "--stats"}));
  Shell("xdotool key F5");
  const Shot before = Screenshot();
  const auto pressed = std::chrono::steady_clock::now();
  Shell("xdotool key F9");
  const Shot after = Screenshot();
  const auto confirmed = std::chrono::steady_clock::now();
  EXPECT_EQ(after.refresh, before.refresh - 350);
  EXPECT_EQ(QuitShow(), 0) << Err();
  EXPECT_EQ(ReadWhole(after.path), HeadlessStill(run, after.refresh));
  const std::string err = Err();
  std::smatch m;
  ASSERT_TRUE(std::regex_search(err, m,
                                std::regex("seeks +1, landing after mean [0-9.]+ ms, "
                                           "worst ([0-9.]+) ms")))
      << err;
  const double landing = std::stod(m[1]);
  const auto started = std::chrono::steady_clock::now();
  const ProgramRun headless =
      RunProgram({"--headless", "--seed", "11", "--to", "r" + std::to_string(after.refresh)});
  const double made =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  EXPECT_EQ(headless.exitCode, 0) << headless.err;
  std::cout << "seek back from r" << before.refresh << ": landed after " << landing
            << " ms; key to saved screenshot "
            << std::chrono::duration<double, std::milli>(confirmed - pressed).count()
            << " ms; a headless run to r" << after.refresh << " " << made << " ms\n";
  EXPECT_LT(landing, 2 * made);
}

// Keys pressed at a few moments, one of them while the show is held, and the window closed: the
// line printed at the end replays the run headless, refresh for refresh.
TEST_F(WindowTest, TheReplayLineReproducesTheRun) {
  const std::string hashes = directory_ + "/window.tsv";
  ASSERT_NO_FATAL_FAILURE(StartShow({"--seed", "13", "--hashes", hashes}));
  std::this_thread::sleep_for(2500ms);
  Shell("xdotool key space");
  std::this_thread::sleep_for(700ms);
  Shell("xdotool key F5");
  std::this_thread::sleep_for(300ms);
  Shell("xdotool key x");
  std::this_thread::sleep_for(300ms);
  Shell("xdotool key F5");
  std::this_thread::sleep_for(1s);
  Shell("xdotool key Return");
  std::this_thread::sleep_for(500ms);
  Shell(std::string(CLOSE_WINDOW) + " " + window_);
  EXPECT_EQ(WaitFor(probe_, Deadline), 0) << Err();
  probe_ = -1;
  std::smatch m;
  const std::string err = Err();
  ASSERT_TRUE(std::regex_search(err, m, std::regex("replays with --seed 13 --keys ([0-9.,]+)\n")))
      << err;
  const std::string keys = m[1];
  EXPECT_EQ(std::count(keys.begin(), keys.end(), ','), 2) << keys;
  const std::vector<std::string> shown = RefreshHashes(hashes);
  ASSERT_FALSE(shown.empty());
  const std::string replayed = directory_ + "/replayed.tsv";
  const ProgramRun replay = RunProgram({"--headless", "--seed", "13", "--keys", keys, "--hashes",
                                        replayed, "--to", "r" + std::to_string(shown.size())});
  ASSERT_EQ(replay.exitCode, 0) << replay.err;
  EXPECT_EQ(ReadWhole(replayed), ReadWhole(hashes));
}

// With an output, which must see every refresh once, the moves back (Shift+F6, F7, F9) would play
// the show again: each is refused, and said for a second in the middle of the window, over the
// picture only. The show stays where it was, the screenshot and the hashes are the headless run's.
TEST_F(WindowTest, AMoveBackWhileRecordingIsRefusedAndSaidForASecond) {
  const std::string hashes = directory_ + "/window.tsv";
  const std::vector<std::string> run = {"--seed", "11"};
  ASSERT_NO_FATAL_FAILURE(StartShow({"--seed", "11", "--hashes", hashes}));
  ASSERT_TRUE(WaitForSize(960, 720));
  Shell("xdotool key F5");
  const Shot paused = Screenshot();
  ASSERT_GT(paused.refresh, 0);
  const Image plain = CaptureHeld("plain.png", 960);
  ASSERT_EQ(plain.width, 960);
  // The notice's box: one line of 29 characters at twice the font's size, centred.
  const Rect box{299, 343, 362, 34};
  const auto changed = [&](const Image& image) {
    int count = 0;
    for (int y = box.y; y < box.y + box.h; ++y) {
      for (int x = box.x; x < box.x + box.w; ++x) count += image.At(x, y) != plain.At(x, y) ? 1 : 0;
    }
    return count;
  };
  for (const char* key : {"shift+F6", "F7", "F9"}) {
    SCOPED_TRACE(key);
    const auto pressed = std::chrono::steady_clock::now();
    Shell(std::string("xdotool key ") + key);
    const Image said = CaptureWhen(window_, "said.png", [&](const Image& image) {
      return image.width == 960 && changed(image) > box.w * box.h / 2;
    });
    ASSERT_EQ(said.width, 960);
    EXPECT_GT(changed(said), box.w * box.h / 2);
    // Nothing outside the box.
    int outside = 0;
    for (int y = 0; y < 720; ++y) {
      for (int x = 0; x < 960; ++x) {
        const bool in = x >= box.x && x < box.x + box.w && y >= box.y && y < box.y + box.h;
        outside += !in && said.At(x, y) != plain.At(x, y) ? 1 : 0;
      }
    }
    EXPECT_EQ(outside, 0);
    const Shot shot = Screenshot();
    EXPECT_EQ(shot.refresh, paused.refresh);
    EXPECT_EQ(ReadWhole(shot.path), ReadWhole(paused.path));
    // Gone again after its second.
    const Image gone = CaptureWhen(window_, "gone.png", [&](const Image& image) {
      return image.width == 960 && image.rgb == plain.rgb;
    });
    EXPECT_TRUE(gone.rgb == plain.rgb);
    EXPECT_GE(std::chrono::steady_clock::now() - pressed, 1s);
  }
  EXPECT_EQ(QuitShow(), 0) << Err();
  EXPECT_EQ(ReadWhole(paused.path), HeadlessStill(run, paused.refresh));
  const std::vector<std::string> shown = RefreshHashes(hashes);
  ASSERT_GE(shown.size(), static_cast<std::size_t>(paused.refresh));
  std::string headless;
  ASSERT_NO_FATAL_FAILURE(HeadlessHashes({"--seed", "11"}, shown.size(), headless));
  EXPECT_EQ(ReadWhole(hashes), headless);
}

}  // namespace
