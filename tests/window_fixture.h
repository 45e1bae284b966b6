// The window's tests under Xvfb: an X server of their own, the window probe (tests/window_probe.h)
// or the program in a window, driven with xdotool and captured with import, its F12 screenshots
// beside the headless stills of the same refreshes.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "output/colours.h"
#include "tests/png.h"
#include "tests/program.h"
#include "tests/window_probe.h"
#include "tests/xserver.h"

// ---- Processes ----

// A command of the X tools, its standard output; one that waits (xdotool search --sync) gives up
// at the deadline.
inline std::string Shell(const std::string& command) {
  std::string text;
  const std::string timed = "timeout " + std::to_string(Deadline.count()) + " " + command;
  if (std::FILE* pipe = popen((timed + " 2>/dev/null").c_str(), "r")) {
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
    pclose(pipe);
  }
  return text;
}

// ---- Images ----

// What the tests capture of the screen.
using Image = RgbPng;

inline Rgb CellColour(int i, int j) {
  const ProbeRgb c = ProbeColour(i, j);
  return {ExpandComponent(static_cast<std::uint8_t>(c.r)),
          ExpandComponent(static_cast<std::uint8_t>(c.g)),
          ExpandComponent(static_cast<std::uint8_t>(c.b))};
}

struct Rect {
  int x, y, w, h;
};

// Where VGA pixel (vx, vy) lands in a picture drawn into `rect`.
inline int ScreenX(const Rect& rect, double vx) {
  return rect.x + static_cast<int>((vx + 0.5) * rect.w / 320);
}
inline int ScreenY(const Rect& rect, double vy) {
  return rect.y + static_cast<int>((vy + 0.5) * rect.h / 200);
}

// Whether the image shows every cell of the probe's page at its place in `rect`, in its exact
// colour: a picture of that size has been presented.
inline bool ShowsCells(const Image& image, const Rect& rect) {
  if (image.width < rect.x + rect.w || image.height < rect.y + rect.h) return false;
  for (int j = 0; j < ProbeRows; ++j) {
    for (int i = 0; i < ProbeColumns; ++i) {
      const int x = ScreenX(rect, i * ProbeCell + ProbeCell / 2);
      const int y = ScreenY(rect, j * ProbeCell + ProbeCell / 2);
      if (image.At(x, y) != CellColour(i, j)) return false;
    }
  }
  return true;
}

// ---- The fixture: a probe window on the test's own X server ----

class WindowTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!Installed("Xvfb")) return;
    server_ = new XServer;
    if (server_->Start()) {
      setenv("DISPLAY", server_->Display().c_str(), 1);
    } else {
      delete server_;
      server_ = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  void SetUp() override {
    if (!Installed("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_NE(server_, nullptr) << "Xvfb did not start";
    char directory[] = "/tmp/window_test.XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    directory_ = directory;
  }

  void TearDown() override {
    if (probe_ > 0) WaitFor(probe_, std::chrono::milliseconds(0));
    if (manager_ > 0) {
      kill(manager_, SIGTERM);
      waitpid(manager_, nullptr, 0);
    }
    if (!directory_.empty()) std::filesystem::remove_all(directory_);
  }

  std::string Out() const { return ReadWhole(directory_ + "/out.txt"); }
  std::string Err() const { return ReadWhole(directory_ + "/err.txt"); }

  // Starts the probe for `seconds`, waits until its window shows the page, and finds the window.
  // A probe ended by the test ('q') is given an hour, which no test takes.
  static constexpr double UntilEnded = 3600;
  void StartProbe(double seconds, const std::vector<std::string>& options,
                  const std::vector<std::string>& environment = {}) {
    std::vector<std::string> arguments = {WINDOW_PROBE, std::to_string(seconds)};
    arguments.insert(arguments.end(), options.begin(), options.end());
    // The output of an earlier probe must not pass for this one's.
    std::filesystem::remove(directory_ + "/out.txt");
    std::filesystem::remove(directory_ + "/err.txt");
    probe_ =
        Spawn(arguments, directory_, directory_ + "/out.txt", directory_ + "/err.txt", environment);
    ASSERT_TRUE(WaitUntil([&] { return Out().find("ready") != std::string::npos; })) << Err();
    ASSERT_NO_FATAL_FAILURE(FindWindow());
  }

  // Finds the window named bowaluret once it is on the screen, and gives it the keyboard's focus
  // at the top left.
  void FindWindow() {
    window_ = Shell("xdotool search --sync --onlyvisible --name '^bowaluret$'");
    window_ = window_.substr(0, window_.find('\n'));
    ASSERT_FALSE(window_.empty()) << "no window named bowaluret";
    Shell("xdotool windowmove " + window_ + " 0 0 windowfocus " + window_);
  }

  // Ends the program with a key and returns its exit code.
  int EndWithKey(const std::string& key) {
    Shell("xdotool key " + key);
    const int code = WaitFor(probe_, Deadline);
    probe_ = -1;
    return code;
  }
  int StopProbe() { return EndWithKey("q"); }

  // The window's place and size on the screen, as xwininfo gives them.
  Rect Geometry() const {
    const std::string info = Shell("xwininfo -id " + window_);
    Rect rect{-1, -1, -1, -1};
    std::smatch m;
    if (std::regex_search(info, m, std::regex("Absolute upper-left X: +(-?\\d+)"))) {
      rect.x = std::stoi(m[1]);
    }
    if (std::regex_search(info, m, std::regex("Absolute upper-left Y: +(-?\\d+)"))) {
      rect.y = std::stoi(m[1]);
    }
    if (std::regex_search(info, m, std::regex("Width: (\\d+)"))) rect.w = std::stoi(m[1]);
    if (std::regex_search(info, m, std::regex("Height: (\\d+)"))) rect.h = std::stoi(m[1]);
    return rect;
  }

  // Waits until the window has this size.
  bool WaitForSize(int width, int height) {
    return WaitUntil([&] {
      const Rect rect = Geometry();
      return rect.w == width && rect.h == height;
    });
  }

  Image Capture(const std::string& window, const std::string& name) const {
    const std::string path = directory_ + "/" + name;
    Shell("import -window " + window + " " + path);
    return ReadRgbPng(path);
  }

  // Captures until the picture is as `shown` says, for at most the deadline: a resize, a key or
  // a new window is on the screen at the next picture presented, which comes when it comes. The
  // last capture, which the test checks.
  template <typename Shown>
  Image CaptureWhen(const std::string& window, const std::string& name, Shown shown) const {
    Image image;
    WaitUntil([&] {
      image = Capture(window, name);
      return shown(image);
    });
    return image;
  }
  // The window at `width` once two captures one after the other agree: a held picture.
  Image CaptureHeld(const std::string& name, int width) const {
    Image last;
    return CaptureWhen(window_, name, [&](const Image& image) {
      const bool same = image.width == width && image.rgb == last.rgb;
      last = image;
      return same;
    });
  }
  // The window once it shows the probe's page filling `rect`.
  Image CaptureCells(const std::string& window, const std::string& name, const Rect& rect) const {
    return CaptureWhen(window, name, [&](const Image& image) { return ShowsCells(image, rect); });
  }

  std::vector<int> KeyCodes() const {
    std::vector<int> codes;
    std::istringstream lines(Out());
    std::string word;
    int code = 0;
    while (lines >> word) {
      if (word == "key" && lines >> code) codes.push_back(code);
    }
    return codes;
  }

  // Starts the program with these options in the test's folder and finds its window.
  void StartShow(const std::vector<std::string>& options) {
    std::vector<std::string> arguments = {BOWALURET_BINARY};
    arguments.insert(arguments.end(), options.begin(), options.end());
    probe_ = Spawn(arguments, directory_, directory_ + "/out.txt", directory_ + "/err.txt");
    FindWindow();
  }
  int QuitShow() { return EndWithKey("ctrl+q"); }

  // The show of these options from `scene` on, paused (F5) as it starts there: the window takes
  // its keys once it has found the scene.
  void StartPaused(const std::vector<std::string>& run, const char* scene) {
    std::vector<std::string> options = run;
    options.insert(options.end(), {"--from", scene});
    ASSERT_NO_FATAL_FAILURE(StartShow(options));
    Shell("xdotool key F5");
  }

  // A window manager, for full screen on the desktop's resolution.
  void StartWindowManager() {
    ASSERT_TRUE(Installed("openbox")) << "openbox is not installed (tools/setup test installs it)";
    manager_ = Spawn({"/usr/bin/openbox"}, directory_, directory_ + "/wm-out.txt",
                     directory_ + "/wm-err.txt");
    // Up once it names its own window on the root window and on that window, and says that it
    // grants full screen: openbox sets them one after the other as it starts.
    ASSERT_TRUE(WaitUntil([] {
      std::smatch m;
      const std::string root = Shell("xprop -root _NET_SUPPORTING_WM_CHECK _NET_SUPPORTED");
      if (!std::regex_search(root, m, std::regex("window id # (0x[0-9a-f]+)"))) return false;
      const std::string own = Shell("xprop -id " + m[1].str() + " _NET_SUPPORTING_WM_CHECK");
      return own.find(m[1].str()) != std::string::npos &&
             root.find("_NET_WM_STATE_FULLSCREEN") != std::string::npos;
    })) << "openbox did not start";
  }

  struct Shot {
    long refresh = 0;  // the refresh its name gives
    std::string path;
  };

  // F12 and the screenshot it saved, moved aside so that another of the same refresh in the same
  // second does not overwrite it.
  Shot Screenshot() {
    const auto saved = [&] {
      const std::string err = Err();
      std::size_t count = 0;
      for (std::size_t at = err.find("screenshot saved as"); at != std::string::npos;
           at = err.find("screenshot saved as", at + 1)) {
        ++count;
      }
      return count;
    };
    const std::size_t before = saved();
    Shell("xdotool key F12");
    WaitUntil([&] { return saved() > before; });
    std::smatch match;
    const std::string err = Err();
    const std::string last = err.substr(std::min(err.rfind("screenshot saved as"), err.size()));
    Shot shot;
    if (!std::regex_search(last, match, std::regex("saved as (\\S+-r(\\d{6})\\.png)"))) {
      ADD_FAILURE() << "no screenshot: " << err;
      return shot;
    }
    shot.refresh = std::stol(match[2]);
    shot.path = directory_ + "/shot-" + std::to_string(++shots_) + ".png";
    std::filesystem::rename(match[1].str(), shot.path);
    return shot;
  }

  // Screenshots until one shows a refresh for which `landed` holds (a move lands at the show's
  // next refreshes, after the keys that asked for it were taken), and that one.
  template <typename Landed>
  Shot ScreenshotWhen(Landed landed) {
    Shot shot;
    WaitUntil([&] {
      shot = Screenshot();
      return shot.refresh == 0 || landed(shot.refresh);
    });
    return shot;
  }

  // The screenshot of refresh `refresh` of a headless run with these options.
  std::string HeadlessStill(const std::vector<std::string>& options, long refresh) {
    const std::string path = directory_ + "/still-" + std::to_string(refresh) + ".png";
    std::vector<std::string> arguments = {"--headless", "--still", "r" + std::to_string(refresh),
                                          path};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const ProgramRun run = RunProgram(arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return ReadWhole(path);
  }

  // The --hashes file of a headless run with these options up to refresh `refreshes`, into
  // `hashes`.
  void HeadlessHashes(const std::vector<std::string>& options, std::size_t refreshes,
                      std::string& hashes) {
    const std::string path = directory_ + "/headless.tsv";
    std::vector<std::string> arguments = {"--headless", "--hashes", path, "--to",
                                          "r" + std::to_string(refreshes)};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const ProgramRun run = RunProgram(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    hashes = ReadWhole(path);
  }

  inline static XServer* server_ = nullptr;
  std::string directory_;
  int shots_ = 0;
  pid_t probe_ = -1;
  pid_t manager_ = -1;
  std::string window_;
};

// The hashes of a --hashes file, refresh 1 first.
inline std::vector<std::string> RefreshHashes(const std::string& path) {
  std::vector<std::string> hashes;
  std::istringstream lines(ReadWhole(path));
  std::string number, hash;
  while (lines >> number >> hash) hashes.push_back(hash);
  return hashes;
}
