// The hot keys' table: each key bound once and every action to a key, and the manual's KEYS
// section held to it.
#include "show/hot_keys.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>

namespace {

TEST(HotKeysTest, EachKeyIsBoundOnceAndEachActionToAKey) {
  std::set<std::string> keys;
  std::set<HostKey> actions;
  for (const HotKeyLine& line : HotKeyLines()) {
    EXPECT_FALSE(line.keys.empty()) << line.help;
    for (const HotKey& key : line.keys) {
      EXPECT_TRUE(keys.insert(KeyLabel(key)).second) << KeyLabel(key);
      actions.insert(key.action);
    }
  }
  for (int action = 1; action <= static_cast<int>(HostKey::SeekForward); ++action) {
    EXPECT_EQ(actions.count(static_cast<HostKey>(action)), 1u) << action;
  }
}

// The keys that the tags of the manual's KEYS section name, less their macros, quotes and fonts:
// ".BR F5 \", \" Pause" names F5 and Pause.
std::set<std::string> ManualKeys() {
  std::ifstream page(std::string(BOWALURET_SOURCE_DIR) + "/docs/bowaluret.6");
  std::set<std::string> keys;
  bool inKeys = false;
  bool tag = false;
  for (std::string line; std::getline(page, line);) {
    if (line.rfind(".SH", 0) == 0) inKeys = line == ".SH KEYS";
    if (inKeys && tag && line.rfind(".B", 0) == 0) {
      const std::string names =
          std::regex_replace(line.substr(line.find(' ') + 1), std::regex(R"(\\f[BIRP]|")"), "");
      const std::regex name(R"([^ ,]+)");
      for (auto it = std::sregex_iterator(names.begin(), names.end(), name);
           it != std::sregex_iterator(); ++it) {
        keys.insert(it->str());
      }
    }
    tag = line == ".TP";
  }
  return keys;
}

TEST(HotKeysTest, TheManualNamesEveryHotKeyAndTheShowsCtrlC) {
  std::set<std::string> table = {"Ctrl+C"};
  for (const HotKeyLine& line : HotKeyLines()) {
    for (const HotKey& key : line.keys) table.insert(KeyLabel(key));
  }
  EXPECT_EQ(ManualKeys(), table);
}

}  // namespace
