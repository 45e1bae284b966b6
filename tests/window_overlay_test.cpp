// The window's overlay without a display: the keys' box lists every key the README gives the
// window, and what the show's own keys do.
#include "hosts/window_overlay.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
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
  // Every other key is the show's: it shortens these three scenes.
  bool others = false;
  for (const std::string& line : lines) {
    others = others || std::regex_match(line, std::regex("other keys +shorten the title, "
                                                         "ripple, erosion"));
  }
  EXPECT_TRUE(others);
}

}  // namespace
