// --dump-art: the four PNGs of the unpacked art, and the usage error for a directory it cannot use.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

int RunProgram(const std::string& arguments) {
  const std::string command = std::string(BOWALURET_BINARY) + " " + arguments + " 2>/dev/null";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Width and height from the PNG's header chunk, or 0 × 0 when the file is not there.
std::pair<int, int> PngSize(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  unsigned char header[24] = {};
  if (!file.read(reinterpret_cast<char*>(header), sizeof header)) return {0, 0};
  auto word = [&header](int at) {
    return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3];
  };
  return {word(16), word(20)};
}

TEST(DumpArt, WritesTheFourPictures) {
  const std::string directory = testing::TempDir() + "dump_art";
  ASSERT_EQ(RunProgram("--dump-art " + directory), 0);
  EXPECT_EQ(PngSize(directory + "/font.png"), std::make_pair(1184, 27));
  EXPECT_EQ(PngSize(directory + "/picture.png"), std::make_pair(168, 140));
  EXPECT_EQ(PngSize(directory + "/logo.png"), std::make_pair(192, 30));
  EXPECT_EQ(PngSize(directory + "/sprites.png"), std::make_pair(720, 28));
}

TEST(DumpArt, UnusableDirectoryIsAUsageError) {
  const std::string file = testing::TempDir() + "dump_art_file";
  std::ofstream(file) << "not a directory";
  EXPECT_EQ(RunProgram("--dump-art " + file), 2);
  EXPECT_EQ(RunProgram("--dump-art " + testing::TempDir() + "no/such/parent"), 2);
  EXPECT_EQ(RunProgram("--dump-art"), 2);
}

}  // namespace
