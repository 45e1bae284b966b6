// The window's overlay without a display: the keys' box lists every key the README gives the
// window, the mouse's drag and what the show's own keys do; a notice lies in the middle, clear of
// the other boxes.
#include "hosts/window_overlay.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The keys named in the README's list of the window's own keys, as "F11" or "Shift+F6".
std::set<std::string> ReadmeWindowKeys() {
  std::ifstream file(std::string(BOWALURET_SOURCE_DIR) + "/README.md");
  std::stringstream text;
  text << file.rdbuf();
  const std::string readme = text.str();
  const std::size_t start = readme.find("- The window's own keys");
  const std::size_t end = readme.find("\n- ", start + 1);
  EXPECT_NE(start, std::string::npos);
  const std::string list = readme.substr(start, end - start);
  const std::regex key(R"(\b(Alt\+Enter|Ctrl\+[A-Z]|Shift\+F\d+|F\d+|Pause)\b)");
  std::set<std::string> keys;
  for (auto it = std::sregex_iterator(list.begin(), list.end(), key); it != std::sregex_iterator();
       ++it) {
    keys.insert((*it)[1]);
  }
  return keys;
}

// The keys of the box's key column, as "F7, F8" lists them.
std::set<std::string> BoxKeys(const std::vector<std::string>& lines) {
  std::set<std::string> keys;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::string column = lines[i].substr(0, lines[i].find("  "));
    for (std::size_t comma; (comma = column.find(", ")) != std::string::npos;) {
      keys.insert(column.substr(0, comma));
      column.erase(0, comma + 2);
    }
    keys.insert(column);
  }
  return keys;
}

TEST(WindowOverlayTest, TheKeysBoxListsEveryKeyOfTheReadmeAndTheShowsKeys) {
  const std::vector<std::string> lines = KeysBoxText();
  const std::set<std::string> readme = ReadmeWindowKeys();
  EXPECT_GE(readme.size(), 16u);
  const std::set<std::string> box = BoxKeys(lines);
  for (const std::string& key : readme) EXPECT_EQ(box.count(key), 1u) << key;
  // The mouse seeks, and every other key is the show's: it shortens these three scenes.
  bool mouse = false;
  bool others = false;
  for (const std::string& line : lines) {
    mouse =
        mouse || std::regex_match(line, std::regex("mouse drag +along the bottom with F2: seek"));
    others = others || std::regex_match(line, std::regex("other keys +shorten the title, "
                                                         "ripple, erosion"));
  }
  EXPECT_TRUE(mouse);
  EXPECT_TRUE(others);
}

// A notice is one line centred in the output; beside the keys' box, the info box and the
// scrubber's bar, each box lies inside the output and clear of the others, from a small window to
// a large screen and with black beside or above and below the picture, the bar over the picture's
// bottom rows across its width.
TEST(WindowOverlayTest, ANoticeLiesInTheMiddleClearOfTheOtherBoxes) {
  const std::vector<std::uint8_t> palette(256 * 3, 0);
  OverlayInfo info;
  info.scene = SceneNames().front();
  info.palette = palette.data();
  info.refresh = 1000;
  info.length = 2664;
  const char* notice = "No moves back while recording";
  const PictureRect whole = PictureArea(ScaleFilter::Sharp, 960, 720);
  const std::vector<OverlayBox> alone = DrawOverlay({false, nullptr, notice}, 960, 720, whole);
  ASSERT_EQ(alone.size(), 1u);
  // 29 characters of 5 + 1 pixels and the padding, twice the font's size at 960 × 720.
  EXPECT_EQ(alone[0].width, (29 * 6 - 1 + 8) * 2);
  EXPECT_EQ(alone[0].height, (9 + 8) * 2);
  EXPECT_EQ(alone[0].x * 2 + alone[0].width, 960);
  EXPECT_EQ(alone[0].y * 2 + alone[0].height, 720);
  for (const auto& [width, height] :
       {std::pair{640, 480}, std::pair{960, 720}, std::pair{1920, 1080}, std::pair{960, 1000}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    const PictureRect picture = PictureArea(ScaleFilter::Sharp, width, height);
    const std::vector<OverlayBox> boxes =
        DrawOverlay({true, &info, notice}, width, height, picture);
    ASSERT_EQ(boxes.size(), 4u);
    const OverlayBox& bar = boxes[1];
    EXPECT_EQ(bar.x, picture.x);
    EXPECT_EQ(bar.width, picture.width);
    EXPECT_EQ(bar.y + bar.height, picture.y + picture.height);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      const OverlayBox& a = boxes[i];
      EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.width <= width && a.y + a.height <= height) << i;
      for (std::size_t j = i + 1; j < boxes.size(); ++j) {
        const OverlayBox& b = boxes[j];
        const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y ||
                           b.y + b.height <= a.y;
        EXPECT_TRUE(apart) << i << " and " << j;
      }
    }
  }
}

}  // namespace
