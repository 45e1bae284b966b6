// The frames writer on its own: the scene list names only the frames written, a frame that
// cannot be written fails the output and leaves nothing of the run, and an abandoned folder is
// left as it was found.
#include "output/frames_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "display/display.h"
#include "tests/program.h"

namespace {

const std::vector<std::uint8_t> Pixels(PageBytes, 7);
const std::vector<std::uint8_t> Dac(768, 21);
const Screen AScreen{Pixels.data(), Dac.data()};

std::string Scene(int index) {
  return SceneNames()[index].operation;
}

// Refreshes 11 to 20 of a show whose first scene ends at 15 and whose second is cut at 20: the
// list gives each scene as far as the frames go, the one cut as well.
TEST(FramesWriterTest, TheSceneListNamesTheFramesWritten) {
  const TemporaryFolder folder;
  const std::string frames = folder / "frames";
  const std::unique_ptr<FramesWriter> writer = MakeFramesWriter(frames);
  ASSERT_EQ(writer->Problem(), "");
  for (int number = 11; number <= 15; ++number) ASSERT_TRUE(writer->OnRefresh(number, AScreen));
  ASSERT_TRUE(writer->SceneEnded({SceneNames()[0].operation, 1, 15}));
  EXPECT_EQ(ReadWhole(frames + "/scenes.tsv"), Scene(0) + "\t11\t15\n");
  for (int number = 16; number <= 20; ++number) ASSERT_TRUE(writer->OnRefresh(number, AScreen));
  ASSERT_TRUE(writer->Finish()) << writer->Problem();
  EXPECT_EQ(ReadWhole(frames + "/scenes.tsv"), Scene(0) + "\t11\t15\n" + Scene(1) + "\t16\t20\n");
  EXPECT_EQ(Listing(frames).size(), 11u);
}

// Frame 4's name is taken by a folder: the output fails there, and says so; it writes no scene
// list naming that frame, and finishing it leaves none of its frames.
TEST(FramesWriterTest, AFrameThatFailsIsNeverNamed) {
  const TemporaryFolder folder;
  const std::string frames = folder / "frames";
  std::filesystem::create_directories(frames + "/000004.png");
  const std::unique_ptr<FramesWriter> writer = MakeFramesWriter(frames);
  ASSERT_EQ(writer->Problem(), "");
  for (int number = 1; number <= 3; ++number) ASSERT_TRUE(writer->OnRefresh(number, AScreen));
  EXPECT_FALSE(writer->OnRefresh(4, AScreen));
  EXPECT_EQ(writer->Problem(), "cannot write " + frames + "/000004.png: it is a directory");
  EXPECT_FALSE(writer->SceneEnded({SceneNames()[0].operation, 1, 4}));
  EXPECT_EQ(ReadWhole(frames + "/scenes.tsv"), "");
  EXPECT_FALSE(writer->Finish());
  EXPECT_EQ(writer->Problem(), "cannot write " + frames + "/000004.png: it is a directory");
  EXPECT_EQ(Listing(frames), std::vector<std::string>{"000004.png"});
}

// Abandoned, the writer takes away what this run wrote, the frames and the scene list, and the
// folder where it made it; an earlier run's files are gone once its first frame came, but what
// else the folder holds stays.
TEST(FramesWriterTest, AnAbandonedRunLeavesNothingOfItsOwn) {
  const TemporaryFolder folder;
  const std::string made = folder / "made";
  const std::string found = folder / "found";
  std::filesystem::create_directory(found);
  std::ofstream(found + "/000099.png") << "an earlier run's";
  std::ofstream(found + "/notes") << "mine";
  for (const std::string& frames : {made, found}) {
    SCOPED_TRACE(frames);
    const std::unique_ptr<FramesWriter> writer = MakeFramesWriter(frames);
    ASSERT_EQ(writer->Problem(), "");
    for (int number = 1; number <= 3; ++number) ASSERT_TRUE(writer->OnRefresh(number, AScreen));
    writer->Abandon();
  }
  EXPECT_FALSE(std::filesystem::exists(made));
  EXPECT_EQ(Listing(found), std::vector<std::string>{"notes"});
}

}  // namespace
