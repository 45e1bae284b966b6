// The show run again and again in one process, as a timeline restarts it: each run starts from a
// machine made new, so its refreshes are the golden run's whatever ran before it, a run stopped
// half-way included.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "app/options.h"
#include "display/setup.h"
#include "hosts/headless_host.h"
#include "output/refresh_hashes.h"
#include "show/show.h"

namespace {

// The hash of every refresh, as --hashes writes them.
class HashList final : public RefreshSink {
 public:
  bool OnRefresh(std::int64_t number, const Screen& screen) override {
    lines.push_back(HashLine(number, screen));
    return true;
  }
  bool Finish() override { return true; }
  std::string Problem() const override { return {}; }

  std::vector<std::string> lines;
};

struct ShowResult {
  int exitCode;
  std::vector<std::string> hashes;
  std::vector<std::string> scenes;
};

// A whole show on a headless host of its own, with the options of the command line.
ShowResult Play(const std::vector<std::string>& arguments) {
  const ParsedOptions parsed = ParseOptions(arguments);
  EXPECT_EQ(parsed.error, "");
  auto host = MakeHeadlessHost();
  HashList hashes;
  ShowSetup setup;
  setup.host = host.get();
  setup.seed = parsed.options.seed.value_or(0);
  setup.keys = parsed.options.keys;
  setup.heap = parsed.options.heap;
  setup.breakKeyPresses = false;
  setup.sinks = {&hashes};
  ShowResult run;
  run.exitCode =
      RunShow(setup, [&run](const SceneRun& scene) { run.scenes.push_back(scene.name); });
  run.hashes = std::move(hashes.lines);
  return run;
}

std::vector<std::string> Golden(const std::string& name) {
  std::ifstream file(std::string(BOWALURET_SOURCE_DIR) + "/tests/golden/" + name + ".tsv");
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// The first refresh where a run leaves its golden file, or success.
testing::AssertionResult SameAsGolden(const ShowResult& run, const std::string& name) {
  const std::vector<std::string> golden = Golden(name);
  if (golden.empty()) return testing::AssertionFailure() << "no golden file " << name;
  if (run.exitCode != 0) return testing::AssertionFailure() << "exit code " << run.exitCode;
  for (std::size_t i = 0; i < std::min(golden.size(), run.hashes.size()); ++i) {
    if (run.hashes[i] != golden[i]) {
      return testing::AssertionFailure() << name << ": refresh " << i + 1 << " differs";
    }
  }
  if (run.hashes.size() != golden.size()) {
    return testing::AssertionFailure()
           << name << ": " << run.hashes.size() << " refreshes, golden " << golden.size();
  }
  return testing::AssertionSuccess();
}

TEST(RunAgainTest, EveryRunIsItsGoldenRunWhateverRanBefore) {
  const std::vector<std::string> keys = {"--seed", "7", "--keys", "2,16.5,21,28"};
  const ShowResult first = Play(keys);
  EXPECT_TRUE(SameAsGolden(first, "keys"));
  EXPECT_EQ(first.scenes.size(), 9u);
  EXPECT_TRUE(SameAsGolden(Play({"--seed", "1"}), "seed1"));
  // Short of memory at the ripple scene's tables: the show stops there with exit code 1.
  const ShowResult stopped = Play({"--seed", "1", "--heap", "300000"});
  EXPECT_EQ(stopped.exitCode, 1);
  EXPECT_EQ(stopped.scenes.size(), 4u);
  const ShowResult again = Play(keys);
  EXPECT_TRUE(SameAsGolden(again, "keys"));
  EXPECT_EQ(again.hashes, first.hashes);
  EXPECT_TRUE(SameAsGolden(Play({"--seed", "7"}), "quiet"));
}

}  // namespace
