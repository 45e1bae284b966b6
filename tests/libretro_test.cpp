// The libretro core in a frontend of the tests' own and in Debian's RetroArch: every refresh as
// the headless program gives it, presses replayed, saved states loaded back and forth.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "display/host.h"
#include "output/refresh_hashes.h"
#include "show/timeline.h"
#include "tests/libretro_frontend.h"
#include "tests/png.h"
#include "tests/program.h"
#include "tests/xserver.h"

namespace {

constexpr const char* AtEnd = "bowaluret_at_end";
constexpr const char* SeedOption = "bowaluret_seed";
// A run of the show is shorter than this many refreshes.
constexpr std::int64_t LongestShow = 4000;

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::vector<std::string> Lines(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The --hashes of a headless run with these options.
std::vector<std::string> HeadlessHashes(const std::string& options) {
  TemporaryFolder folder;
  std::vector<std::string> arguments = Words(options);
  arguments.insert(arguments.begin(), "--headless");
  arguments.push_back("--hashes");
  arguments.push_back(folder / "hashes.tsv");
  const ProgramRun run = RunProgram(arguments);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return Lines(ReadWhole(folder / "hashes.tsv"));
}

std::string WriteContent(const TemporaryFolder& folder, const std::string& text) {
  const std::string path = folder / "run.bowaluret";
  std::ofstream(path) << text;
  return path;
}

// A button or key going down at a refresh (the one the retro_run presents) and held that many.
struct Press {
  std::int64_t at;
  unsigned device;
  unsigned id;
  std::int64_t held;
};

void HoldFor(Frontend& frontend, const std::vector<Press>& presses, std::int64_t refresh) {
  frontend.held.clear();
  for (const Press& press : presses) {
    if (refresh >= press.at && refresh < press.at + press.held) {
      frontend.held.insert({press.device, press.id});
    }
  }
}

std::string HashOfScreen(Frontend& frontend, std::int64_t refresh) {
  char line[48];
  std::snprintf(line, sizeof line, "%lld\t%016llx", static_cast<long long>(refresh),
                static_cast<unsigned long long>(frontend.ScreenHash()));
  return line;
}

// Runs refresh `from` on to `to` (or to the show's end), the presses held where they fall; the
// --hashes line of each, each frame checked against the screen it shows.
std::vector<std::string> Play(Frontend& frontend, const std::vector<Press>& presses,
                              std::int64_t from, std::int64_t to = LongestShow) {
  std::vector<std::string> lines;
  for (std::int64_t refresh = from; refresh <= to && !frontend.shutdownAsked; ++refresh) {
    HoldFor(frontend, presses, refresh);
    frontend.Run();
    if (frontend.shutdownAsked) break;  // past the end the last refresh stays
    EXPECT_TRUE(frontend.FrameShowsScreen()) << "refresh " << refresh;
    lines.push_back(HashOfScreen(frontend, refresh));
  }
  return lines;
}

// The whole show, the core asked to stop at its end.
std::vector<std::string> PlayWhole(Frontend& frontend, const std::vector<Press>& presses = {}) {
  frontend.options[AtEnd] = "stop";
  return Play(frontend, presses, 1);
}

TEST(LibretroTest, DescribesItselfAsTheFrontendsAsk) {
  Frontend frontend;
  const retro_system_info system = frontend.SystemInfo();
  EXPECT_STREQ(system.library_name, "bowaluret");
  EXPECT_STREQ(system.valid_extensions, "bowaluret");
  EXPECT_FALSE(system.need_fullpath);
  const retro_system_av_info av = frontend.AvInfo();
  EXPECT_EQ(av.geometry.base_width, 320u);
  EXPECT_EQ(av.geometry.base_height, 200u);
  EXPECT_FLOAT_EQ(av.geometry.aspect_ratio, 4.0F / 3.0F);
  EXPECT_DOUBLE_EQ(av.timing.fps, 125875.0 / 1796.0);
  EXPECT_EQ(av.timing.sample_rate, 44100.0);
  EXPECT_EQ(frontend.variables,
            (std::vector<std::string>{"bowaluret_at_end=At the end; play again (new seed)|stop",
                                      "bowaluret_seed=Seed at each start; drawn|fixed to the last "
                                      "one"}));
  ASSERT_TRUE(frontend.Load());
  // A fixed size, whatever the run: the frontends size their buffers once.
  EXPECT_EQ(frontend.StateSize(), 16461u);
  // Silence, as many samples as the refreshes take at 44.1 kHz.
  for (int k = 0; k < 1000; ++k) frontend.Run();
  EXPECT_EQ(frontend.samples, 1000LL * 44100 * 1796 / 125875);
  EXPECT_TRUE(frontend.silent);
}

// Each retro_run presents the next refresh, exactly the headless program's, to the show's end.
TEST(LibretroTest, PresentsEveryRefreshOfTheHeadlessRun) {
  const char* const contents[] = {"--seed 7", "--seed 7 --keys 2,16.5,21,28\n",
                                  "--seed 1 --keys 3.5 --heap 655360"};
  for (const char* content : contents) {
    SCOPED_TRACE(content);
    TemporaryFolder folder;
    Frontend frontend;
    ASSERT_TRUE(frontend.Load(WriteContent(folder, content)));
    EXPECT_EQ(PlayWhole(frontend), HeadlessHashes(content));
    // The frontend was asked to stop at the end; meanwhile the last refresh stays.
    EXPECT_TRUE(frontend.shutdownAsked);
    const std::uint64_t last = frontend.ScreenHash();
    frontend.Run();
    EXPECT_EQ(frontend.ScreenHash(), last);
  }
}

// A button or key that goes down is one key press, at the refresh that the retro_run presents;
// one held, or several going down together, press once. The run's replay, which the core logs,
// plays headless refresh for refresh.
TEST(LibretroTest, PressesReplayHeadless) {
  const std::vector<Press> presses = {
      {200, RETRO_DEVICE_JOYPAD, 8, 3},      // A, held three refreshes
      {203, RETRO_DEVICE_KEYBOARD, 97, 1},   // 'a' as A goes up
      {600, RETRO_DEVICE_JOYPAD, 3, 10},     // Start, held
      {600, RETRO_DEVICE_KEYBOARD, 32, 10},  // space with it
      {605, RETRO_DEVICE_JOYPAD, 0, 2},      // B while Start is held
      {1000, RETRO_DEVICE_KEYBOARD, 304, 1}  // left Shift alone
  };
  Frontend frontend;
  ASSERT_TRUE(frontend.Load());
  const std::vector<std::string> lines = PlayWhole(frontend, presses);
  const std::string replay = frontend.ReplayOptions();
  std::vector<ShowTime> expected;
  for (const std::int64_t refresh : {200, 203, 600, 605, 1000}) {
    expected.push_back(refresh * RefreshPeriod);
  }
  EXPECT_NE(replay.find(" --keys " + FormatKeyLog(expected)), std::string::npos) << replay;
  EXPECT_EQ(lines, HeadlessHashes(replay));
}

// A content file holds a replay's options and nothing else; any other is refused, said in the log
// and on the frontend's screen.
TEST(LibretroTest, RefusesContentThatIsNoReplay) {
  const char* const contents[] = {"--seed seven", "--keys 3,1", "--seed 7 --record show.mp4",
                                  "--heap 0",     "seed 7",     "--seed"};
  for (const char* content : contents) {
    SCOPED_TRACE(content);
    TemporaryFolder folder;
    Frontend frontend;
    EXPECT_FALSE(frontend.Load(WriteContent(folder, content)));
    ASSERT_EQ(frontend.messages.size(), 1u);
    EXPECT_NE(frontend.messages[0].find("run.bowaluret"), std::string::npos)
        << frontend.messages[0];
    EXPECT_FALSE(frontend.log.empty());
  }
}

// Reset plays the show again from refresh 1 with the same seed; at the end it plays again with a
// new seed unless told to stop; the seed is drawn at each start, or kept in the save folder for
// the next where the option says so.
TEST(LibretroTest, ResetEndAndSeedOptions) {
  TemporaryFolder folder;
  const std::vector<std::string> seven = HeadlessHashes("--seed 7");
  Frontend frontend;
  frontend.saveFolder = folder.path();
  ASSERT_TRUE(frontend.Load(WriteContent(folder, "--seed 7")));
  EXPECT_EQ(Play(frontend, {}, 1, 500),
            std::vector<std::string>(seven.begin(), seven.begin() + 500));
  frontend.Reset();
  EXPECT_EQ(Play(frontend, {}, 1, 10), std::vector<std::string>(seven.begin(), seven.begin() + 10));
  EXPECT_EQ(ReadWhole(folder / "bowaluret.seed"), "7\n");
  // Played to the end and on: the first refresh of a show of another seed.
  frontend.options[AtEnd] = "play again (new seed)";
  Play(frontend, {}, 11, static_cast<std::int64_t>(seven.size()));
  frontend.Run();
  EXPECT_EQ(frontend.ReplayOptions(), "--seed 7");
  EXPECT_FALSE(frontend.shutdownAsked);
  const std::string drawn = ReadWhole(folder / "bowaluret.seed");
  EXPECT_NE(drawn, "7\n");
  EXPECT_EQ(std::vector<std::string>{HashOfScreen(frontend, 1)},
            HeadlessHashes("--seed " + drawn + " --to r1"));
  frontend.Unload();
  // Without content: the seed kept where the option asks for it, a new one where not.
  frontend.options[SeedOption] = "fixed to the last one";
  ASSERT_TRUE(frontend.Load());
  frontend.Run();
  frontend.Unload();
  EXPECT_EQ("--seed " + drawn.substr(0, drawn.size() - 1), frontend.ReplayOptions());
  frontend.options[SeedOption] = "drawn";
  ASSERT_TRUE(frontend.Load());
  frontend.Run();
  frontend.Unload();
  EXPECT_NE(ReadWhole(folder / "bowaluret.seed"), drawn);
}

// A state saved at refresh A and loaded at B presents A + 1 next, and the run goes on as it went
// from A, whether B is after A or before it, with the content's script and the person's presses.
TEST(LibretroTest, StatesLoadBackAndForth) {
  const std::vector<Press> presses = {{900, RETRO_DEVICE_JOYPAD, 8, 2}};
  TemporaryFolder folder;
  Frontend frontend;
  const std::string content = WriteContent(folder, "--seed 7 --keys 2,16.5");
  ASSERT_TRUE(frontend.Load(content));
  frontend.options[AtEnd] = "stop";
  std::vector<std::string> whole;
  std::vector<std::vector<std::uint8_t>> states(LongestShow);
  for (std::int64_t refresh = 1; refresh < LongestShow; ++refresh) {
    const std::vector<std::string> line = Play(frontend, presses, refresh, refresh);
    if (line.empty()) break;
    whole.push_back(line[0]);
    states[refresh] = frontend.Save();
  }
  const std::int64_t last = static_cast<std::int64_t>(whole.size());
  ASSERT_GT(last, 1400);
  const std::vector<ShowTime> keys = {2 * TimeUnitsPerSecond, 900 * RefreshPeriod,
                                      16 * TimeUnitsPerSecond + TimeUnitsPerSecond / 2};
  EXPECT_EQ(whole, HeadlessHashes("--seed 7 --keys " + FormatKeyLog(keys)));

  struct Jump {
    std::int64_t saved;
    std::int64_t loadedAt;
  };
  const Jump jumps[] = {{300, last}, {1400, 700}, {1400, 1400}, {899, 950}, {last, 10}, {1, 2}};
  for (const Jump& jump : jumps) {
    frontend.shutdownAsked = false;
    SCOPED_TRACE("saved at " + std::to_string(jump.saved) + ", loaded at " +
                 std::to_string(jump.loadedAt));
    ASSERT_TRUE(frontend.Restore(states[jump.loadedAt]));
    ASSERT_TRUE(frontend.Restore(states[jump.saved]));
    // Far enough that a press after a load (at 900) comes before a scripted one (16.5 s, refresh
    // 1157), which must still come.
    const std::int64_t to = std::min(jump.saved + 300, last);
    const std::vector<std::string> after = Play(frontend, presses, jump.saved + 1, to);
    EXPECT_EQ(after, std::vector<std::string>(whole.begin() + jump.saved, whole.begin() + to));
  }

  // Bytes that are no state of the core are refused, and the show goes on where it was.
  std::vector<std::uint8_t> shorter = states[500];
  shorter.pop_back();
  std::vector<std::uint8_t> untagged = states[500];
  untagged[0] = 'X';
  std::vector<std::uint8_t> pressAhead = states[950];
  pressAhead[16] = 100;  // the refresh, now 100, before its press at 900
  pressAhead[17] = 0;
  ASSERT_TRUE(frontend.Restore(states[500]));
  for (const auto& bad : {shorter, untagged, pressAhead}) EXPECT_FALSE(frontend.Restore(bad));
  EXPECT_EQ(Play(frontend, presses, 501, 501), std::vector<std::string>{whole[500]});

  // Rewinding loads a state every frame: a load and a frame, timed anywhere in the show.
  std::vector<double> times;
  for (std::int64_t refresh = 50; refresh < last; refresh += 50) {
    const auto start = std::chrono::steady_clock::now();
    frontend.Restore(states[refresh]);
    frontend.Run();
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  std::sort(times.begin(), times.end());
  std::printf("a load and a frame: median %.2f ms, worst %.2f ms over %zu loads\n",
              times[times.size() / 2], times.back(), times.size());
  EXPECT_LT(times.back(), 5000.0);
}

// Debian's RetroArch with its null drivers plays the content file as far as it is told and saves
// a screenshot of the frame on its screen then: refresh N of the headless run, pixel for pixel.
TEST(LibretroTest, RetroArchShowsTheRefreshItStopsAt) {
  if (!Installed("retroarch")) GTEST_SKIP() << "RetroArch is not installed";
  TemporaryFolder folder;
  const std::string config = folder / "retroarch.cfg";
  std::ofstream(config) << "video_driver = \"null\"\naudio_driver = \"null\"\n"
                           "input_driver = \"null\"\ninput_joypad_driver = \"null\"\n"
                           "menu_driver = \"null\"\nconfig_save_on_exit = \"false\"\n"
                           "savefile_directory = \""
                        << folder.path() << "\"\nsavestate_directory = \"" << folder.path()
                        << "\"\n";
  const std::string content = WriteContent(folder, "--seed 7 --keys 2,16.5");
  const std::string screenshot = folder / "screenshot.png";
  std::vector<std::string> environment = {"HOME=" + folder.path()};
#ifdef FRONTEND_ENVIRONMENT
  environment.insert(environment.end(), {FRONTEND_ENVIRONMENT, FRONTEND_ASAN});
#endif
  // D-Bus and ALSA may say on stderr that they are missing; only the exit status counts.
  const ProgramRun run =
      RunCommand({"retroarch", "--config", config, "-L", BOWALURET_LIBRETRO, content,
                  "--max-frames=1500", "--max-frames-ss", "--max-frames-ss-path=" + screenshot},
                 Launch{.environment = environment});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const ProgramRun headless =
      RunProgram({"--headless", "--seed", "7", "--keys", "2,16.5", "--frames", folder / "frames",
                  "--from", "r1500", "--to", "r1500"});
  ASSERT_EQ(headless.exitCode, 0) << headless.err;
  const RgbPng shown = ReadRgbPng(screenshot);
  const RgbPng refresh = ReadRgbPng(folder / "frames/001500.png");
  ASSERT_EQ(shown.width, 320);
  ASSERT_EQ(shown.height, 200);
  EXPECT_TRUE(shown.rgb == refresh.rgb);
}

// GNOME Games lists the game that the descriptor beside the core describes (a Type=Game core needs
// no content), in a session of its own on an X server of the test's.
TEST(LibretroTest, GnomeGamesListsTheGame) {
  if (!Installed("/usr/games/gnome-games") || !Installed("dbus-run-session")) {
    GTEST_SKIP() << "GNOME Games is not installed";
  }
  XServer server;
  ASSERT_TRUE(server.Start());
  TemporaryFolder folder;
  const std::string cores = folder / "cores";
  ASSERT_EQ(RunCommand({"mkdir", cores}).exitCode, 0);
  ASSERT_EQ(
      RunCommand({"cp", BOWALURET_SOURCE_DIR "/docs/libretro/bowaluret.libretro", cores}).exitCode,
      0);
  ASSERT_EQ(RunCommand({"ln", "-s", BOWALURET_LIBRETRO, cores}).exitCode, 0);
  // The game is listed once GNOME Games has written it into its collection's database; the
  // session ends with the program then, or after a minute.
  const std::string database = folder / "data/gnome-games/database.sqlite3";
  const std::string script =
      "/usr/games/gnome-games & games=$!; for i in $(seq 600); do "
      "grep -q 'libretro+file://" +
      cores + "/bowaluret.libretro' " + database +
      " 2>/dev/null && break; sleep 0.1; done; kill $games; wait $games; exit 0";
  const ProgramRun run = RunCommand(
      {"dbus-run-session", "--", "sh", "-c", script},
      Launch{.environment = {"HOME=" + folder.path(), "XDG_DATA_HOME=" + folder / "data",
                             "DISPLAY=" + server.Display(), "LIBRETRO_PLUGIN_PATH=" + cores}});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::string listed = ReadWhole(database);
  EXPECT_NE(listed.find("libretro+file://" + cores + "/bowaluret.libretro"), std::string::npos);
  EXPECT_NE(listed.find("bowaluret"), std::string::npos);
}

}  // namespace
