// The Windows screen saver's command line in every form Windows hands it over.
#include "hosts/saver_arguments.h"

#include <gtest/gtest.h>

namespace {

// Runs ParseSaverArguments over a table of argument lists and compares each answer with the
// expected mode and window, or with no answer at all. The window number is tried attached to the
// switch, after a colon and as a separate argument.
TEST(SaverArgumentsTest, EveryFormWindowsUsesAndNothingElse) {
  using Mode = SaverRequest::Mode;
  struct Case {
    std::vector<std::string> arguments;
    std::optional<Mode> mode;  // empty: not a screen saver's command line
    // Compared only where mode is set; 0 there means no window was given. 4294967295 is the
    // largest 32-bit value, and one more must be refused.
    unsigned long window;
  };
  const Case cases[] = {
      {{}, Mode::Settings, 0},  // as from the file's context menu
      {{"/s"}, Mode::Run, 0},
      {{"/S"}, Mode::Run, 0},
      {{"-s"}, Mode::Run, 0},
      {{"/p", "1234"}, Mode::Preview, 1234},
      {{"/P", "1234"}, Mode::Preview, 1234},
      {{"/p:1234"}, Mode::Preview, 1234},
      {{"-p1234"}, Mode::Preview, 1234},
      {{"/p", "4294967295"}, Mode::Preview, 4294967295UL},
      {{"/c"}, Mode::Settings, 0},
      {{"/c:5678"}, Mode::Settings, 5678},
      {{"-C", "5678"}, Mode::Settings, 5678},
      {{"/p"}, std::nullopt, 0},  // a preview needs its window
      {{"/p", "0"}, std::nullopt, 0},
      {{"/p", "4294967296"}, std::nullopt, 0},
      {{"/p", "0x10"}, std::nullopt, 0},
      {{"/p", "12", "34"}, std::nullopt, 0},
      {{"/p:12", "34"}, std::nullopt, 0},
      {{"/s", "12"}, std::nullopt, 0},
      {{"/c:x"}, std::nullopt, 0},
      {{"/x"}, std::nullopt, 0},
      {{"s"}, std::nullopt, 0},
      {{"/"}, std::nullopt, 0},
      {{"--headless"}, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    // Tells in a failure message which row failed.
    std::string shown;
    for (const std::string& argument : c.arguments) shown += " " + argument;
    const std::optional<SaverRequest> request = ParseSaverArguments(c.arguments);
    // A mismatch must end the test here, since the lines below read both optionals.
    ASSERT_EQ(request.has_value(), c.mode.has_value()) << shown;
    // Both are empty here, so a refused row is done.
    if (!request) continue;
    EXPECT_EQ(request->mode, *c.mode) << shown;
    EXPECT_EQ(request->window, c.window) << shown;
  }
}

}  // namespace
