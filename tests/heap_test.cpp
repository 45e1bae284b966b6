// The heap arena: blocks one after another in the order taken, the logo's hole reused first fit,
// and the stop with one line naming the block and the bytes missing, exit code 1, said once
// whatever the program ran ahead of the show; and the heap in the window's replay line.
#include "display/heap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "display/setup.h"
#include "program.h"

namespace {

struct BlockRequest {
  std::string name;
  std::size_t bytes;
};

// What start-up takes, in its order: the three pages, the logo, the picture, the 74 glyphs and
// the 36 sprite frames.
std::vector<BlockRequest> StartUpBlocks() {
  std::vector<BlockRequest> blocks = {{"WorkPage", 64000},
                                      {"BackPage", 64000},
                                      {"SparePage", 64000},
                                      {"Logo", 5760},
                                      {"Picture", 23520}};
  for (int g = 1; g <= 74; ++g) blocks.push_back({"glyph " + std::to_string(g), 432});
  for (int f = 0; f < 36; ++f) blocks.push_back({"sprite frame " + std::to_string(f), 560});
  return blocks;
}

using Bytes = std::uint8_t*;

Bytes Take(const BlockRequest& block) {
  return static_cast<Bytes>(TakeBlock(block.name, block.bytes));
}

TEST(HeapTest, TakesTheStartUpBlocksOneAfterAnother) {
  SetHeapCapacity(DefaultHeapCapacity);
  Bytes expected = nullptr;
  for (const BlockRequest& block : StartUpBlocks()) {
    const Bytes taken = Take(block);
    if (expected != nullptr) {
      EXPECT_EQ(taken, expected) << block.name;
    }
    expected = taken + block.bytes;
  }
  EXPECT_EQ(HeapBytesInUse(), 273408u);
}

TEST(HeapTest, TheRippleTablesFillTheLogosHoleFirst) {
  SetHeapCapacity(DefaultHeapCapacity);
  std::vector<Bytes> taken;
  for (const BlockRequest& block : StartUpBlocks()) taken.push_back(Take(block));
  const Bytes logo = taken[3];
  const Bytes end = taken.back() + 560;
  ReleaseBlock(logo);
  EXPECT_EQ(HeapBytesInUse(), 273408u - 5760u);
  // 11 tables of 512 fit into the 5,760 bytes; the 128 left over stay free.
  for (int t = 0; t < 166; ++t) {
    const Bytes table = static_cast<Bytes>(TakeBlock("ripple table", 512));
    const Bytes expected = t < 11 ? logo + 512 * t : end + 512 * (t - 11);
    EXPECT_EQ(table, expected) << "ripple table " << t;
  }
  EXPECT_EQ(HeapBytesInUse(), 352640u);
  EXPECT_EQ(static_cast<Bytes>(TakeBlock("rest of the hole", 128)), logo + 11 * 512);
}

TEST(HeapTest, StopsWithOneLineNamingTheBlockAndTheBytesMissing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // With first fit the ripple scene needs 352,768 bytes in all: 128 of the logo's hole stay unused.
  SetHeapCapacity(352768 - 1);
  std::vector<Bytes> taken;
  for (const BlockRequest& block : StartUpBlocks()) taken.push_back(Take(block));
  ReleaseBlock(taken[3]);
  for (int t = 0; t < 165; ++t) TakeBlock("ripple table " + std::to_string(t), 512);
  // The stop unwinds to the one who runs the show, who ends the program with its exit code.
  auto take = [] {
    try {
      TakeBlock("ripple table 165", 512);
    } catch (const ShowStopped& stop) {
      std::exit(stop.exitCode);
    }
  };
  EXPECT_EXIT(take(), ::testing::ExitedWithCode(1),
              "^bowaluret: out of memory: cannot take ripple table 165 \\(512 bytes; the largest "
              "free range has 511, 1 bytes missing\\)\n$");
}

struct StartUpFailure {
  std::size_t heap;
  std::string block;
  std::size_t missing;
};

TEST(HeapProgramTest, StopsDuringStartUpBelow273408Bytes) {
  const StartUpFailure cases[] = {
      {1, "WorkPage", 63999},     {191999, "SparePage", 1},       {197759, "Logo", 1},
      {200000, "Picture", 21280}, {273407, "sprite frame 35", 1},
  };
  for (const StartUpFailure& c : cases) {
    const ProgramRun run =
        RunProgram({"--headless", "--seed", "1", "--heap", std::to_string(c.heap)});
    EXPECT_EQ(run.exitCode, 1) << "--heap " << c.heap;
    EXPECT_TRUE(
        std::regex_match(run.err, std::regex("bowaluret: out of memory: cannot take " + c.block +
                                             " \\([0-9]+ bytes; "
                                             "the largest free range has [0-9]+, " +
                                             std::to_string(c.missing) + " bytes missing\\)\n")))
        << "--heap " << c.heap << ": " << run.err;
    EXPECT_EQ(run.out, "");
  }
}

TEST(HeapProgramTest, GetsPastStartUpWith273408Bytes) {
  const ProgramRun run = RunProgram({"--headless", "--seed", "1", "--heap", "273408"});
  // Later the ripple scene may stop it, but never a block of start-up.
  const std::regex startUpBlock(
      "cannot take (WorkPage|BackPage|SparePage|Logo|Picture|glyph|sprite)");
  EXPECT_FALSE(std::regex_search(run.err, startUpBlock)) << run.err;
  EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1) << run.exitCode;
}

// The points of --from, --to and --still come from a quiet run of the show ahead of the real one.
// Short of memory, that run stops where the heap runs out, and so does the real run, which says
// so once, exit code 1: a point before the stop is shown; one past it, or a scene never
// finished, lies past the end of that shorter show, which stops first.
TEST(HeapProgramTest, AShowShortOfMemorySaysSoOnceWhateverItsPoints) {
  const TemporaryFolder folder;
  const std::string still = folder / "still.png";
  const struct {
    std::vector<std::string> options;
    int exitCode;
    int said;              // times the heap's message
    bool written = false;  // the still
  } cases[] = {
      {{"--heap", "300000"}, 1, 1},
      {{"--heap", "300000", "--hashes", folder / "h.tsv", "--from", "r1100"}, 1, 1},
      {{"--heap", "300000", "--hashes", folder / "h.tsv", "--from", "r1200"}, 1, 1},
      {{"--heap", "300000", "--hashes", folder / "h.tsv", "--from", "ripple", "--to", "finale"},
       1,
       1},
      {{"--heap", "300000", "--hashes", folder / "h.tsv", "--to", "r1000"}, 0, 0},
      {{"--heap", "1", "--from", "r10"}, 1, 1},
      {{"--heap", "1", "--from", "title", "--to", "r20"}, 1, 1},
      // A still alone ends the run at its refresh, before the heap runs out.
      {{"--heap", "300000", "--still", "r1000", still}, 0, 0, true},
      {{"--heap", "300000", "--still", "r1200", still}, 1, 1},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = {"--headless", "--seed", "7"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    std::string what;
    for (const std::string& option : c.options) what += option + " ";
    SCOPED_TRACE(what);
    std::filesystem::remove(still);
    const ProgramRun run = RunProgram(arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    const std::regex message("bowaluret: out of memory: cannot take [^\n]*\n");
    const auto said = std::distance(std::sregex_iterator(run.err.begin(), run.err.end(), message),
                                    std::sregex_iterator());
    EXPECT_EQ(said, static_cast<long>(c.said)) << run.err;
    EXPECT_EQ(run.err.find("usage:"), std::string::npos) << run.err;
    EXPECT_EQ(std::filesystem::exists(still), c.written);
  }
}

// The replay line at the end of a window run carries every option that changes its refreshes: the
// heap too, where it is not the default. The window here is SDL's dummy, which shows nothing.
TEST(HeapProgramTest, TheWindowsReplayLineCarriesTheHeap) {
  const struct {
    std::vector<std::string> options;
    int exitCode;
    std::string replay;
  } cases[] = {
      {{"--heap", "300000", "--from", "r1100"}, 1, "--seed 7 --heap 300000\n"},
      {{"--heap", "2000000", "--to", "r5", "--keys", "0.01"},
       0,
       "--seed 7 --heap 2000000 --keys 0.01\n"},
      {{"--heap", "655360", "--to", "r5"}, 0, "--seed 7\n"},
  };
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  for (const auto& c : cases) {
    std::vector<std::string> arguments = {"--seed", "7"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    SCOPED_TRACE(c.replay);
    const ProgramRun run = RunProgram(arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    const std::string line = "bowaluret: this run replays with " + c.replay;
    EXPECT_EQ(run.err.substr(run.err.size() - std::min(run.err.size(), line.size())), line);
  }
  unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
