// Golden runs: the whole show headless with a fixed seed and key script, refresh for refresh.
// Any change in behaviour shows as the first refresh whose hash differs from the committed file;
// tools/update-golden writes the files anew when a change is intended.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// tests/golden/runs.tsv: a line a run, "name<TAB>seed<TAB>key times" (the times may be empty).
struct GoldenRunCase {
  std::string name;
  std::string seed;
  std::string keys;
};

void PrintTo(const GoldenRunCase& run, std::ostream* out) {
  *out << run.name;
}

std::vector<GoldenRunCase> ReadRuns() {
  std::ifstream file(std::string(BOWALURET_SOURCE_DIR) + "/tests/golden/runs.tsv");
  std::vector<GoldenRunCase> runs;
  for (std::string line; std::getline(file, line);) {
    std::istringstream fields(line);
    GoldenRunCase run;
    std::getline(fields, run.name, '\t');
    std::getline(fields, run.seed, '\t');
    std::getline(fields, run.keys, '\t');
    runs.push_back(run);
  }
  return runs;
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

class GoldenRun : public testing::TestWithParam<GoldenRunCase> {};

TEST_P(GoldenRun, EveryRefreshMatches) {
  const GoldenRunCase& run = GetParam();
  const std::string actual = testing::TempDir() + "golden-" + run.name + ".tsv";
  const std::string command = std::string(BOWALURET_BINARY) + " --headless --seed " + run.seed +
                              (run.keys.empty() ? "" : " --keys " + run.keys) + " --hashes " +
                              actual;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  const std::vector<std::string> expected =
      ReadLines(std::string(BOWALURET_SOURCE_DIR) + "/tests/golden/" + run.name + ".tsv");
  const std::vector<std::string> got = ReadLines(actual);
  ASSERT_FALSE(expected.empty()) << "no golden file for " << run.name;
  for (std::size_t i = 0; i < std::min(expected.size(), got.size()); ++i) {
    ASSERT_EQ(got[i], expected[i]) << "first refresh that differs: line " << i + 1
                                   << " (tools/update-golden writes the files anew)";
  }
  EXPECT_EQ(got.size(), expected.size()) << "the run gave another number of refreshes";
}

INSTANTIATE_TEST_SUITE_P(Show, GoldenRun, testing::ValuesIn(ReadRuns()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
