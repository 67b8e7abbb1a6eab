#include <gtest/gtest.h>

#include "pc1600/FileHeader.h"
#include "pc1600/PlayerImage.h"
#include "pc1600/StartProgram.h"
#include "support/Pictures.h"

namespace morvex {
namespace {

TEST(PlayerImage, IsTheLoadableHeaderAndTheCodeThatBeginsAndEndsAsThePlayerDoes) {
  PlayerImageBytes player{};
  BuildPlayerImage(player);
  FileHeader expected = MakeFileHeader(kMachineCodeFile, 240, 0xEEB1, 0, 0xEEB1);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), player.begin()));
  // LD A,0 / LD B,2 / CALL 0190 at 0xEEB1; the last instruction jumps back to the picture loop.
  EXPECT_EQ(std::vector<uint8_t>(player.begin() + 16, player.begin() + 23),
            (std::vector<uint8_t>{0x3E, 0x00, 0x06, 0x02, 0xCD, 0x90, 0x01}));
  EXPECT_EQ(std::vector<uint8_t>(player.end() - 3, player.end()),
            (std::vector<uint8_t>{0xC3, 0xD7, 0xEE}));
}

TEST(PlayerImage, WritesExactlyTheTable) {
  testing::TempFolder folder;
  RealFileSystem files;
  PlayerImageBytes player{};
  BuildPlayerImage(player);
  testing::WriteBytes(folder.Path() / "VPLAYER.BIN", std::vector<uint8_t>(1000, 0x77));
  WritePlayerFile(files, folder.String(), player);
  EXPECT_EQ(testing::ReadBytes(folder.Path() / "VPLAYER.BIN"),
            std::vector<uint8_t>(player.begin(), player.end()));
}

TEST(StartProgram, CatWithTwoBankFiles) {
  std::vector<uint8_t> expected = {0xFF, 0x10, 0x00, 0x00, 0x21, 0x26, 0x00, 0x00, 0x00, 0x00, 0x00,
                                   0x00, 0x00, 0x00, 0x00, 0x0F, 0x00, 0x01, 0x10, 0xF2, 0x90, 0x22,
                                   0x53, 0x32, 0x3A, 0x43, 0x41, 0x54, 0x30, 0x2E, 0x56, 0x49, 0x44,
                                   0x22, 0x0D, 0x00, 0x02, 0x10, 0xF2, 0x90, 0x22, 0x53, 0x32, 0x3A,
                                   0x43, 0x41, 0x54, 0x31, 0x2E, 0x56, 0x49, 0x44, 0x22, 0x0D};
  EXPECT_EQ(BuildStartProgram("CAT", 2), expected);
}

TEST(StartProgram, LengthsForTheShortestAndLongestNames) {
  std::vector<uint8_t> one = BuildStartProgram("X", 1);
  ASSERT_EQ(one.size(), 33u);
  EXPECT_EQ(one[5], 0x11);
  EXPECT_EQ(one[18], 0x0E);

  std::vector<uint8_t> seven = BuildStartProgram("ABCDEFG", 4);
  ASSERT_EQ(seven.size(), 108u);
  EXPECT_EQ(seven[5], 0x5C);
  EXPECT_EQ(seven[6], 0x00);
  for (int k = 0; k < 4; ++k) {
    const uint8_t* line = seven.data() + 16 + 23 * k;
    EXPECT_EQ(line[1], k + 1);
    EXPECT_EQ(line[16], '0' + k);
    EXPECT_EQ(line[22], 0x0D);
  }
}

TEST(StartProgram, WritesTheNameInWindows1252) {
  testing::TempFolder folder;
  RealFileSystem files;
  WriteStartProgram(files, folder.String(), "ZÜG", 1);
  std::vector<uint8_t> file = testing::ReadBytes(folder.Path() / "ZÜG.BAS");
  ASSERT_EQ(file.size(), 16u + 19);
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 25, file.begin() + 28),
            (std::vector<uint8_t>{'Z', 0xDC, 'G'}));
}

}  // namespace
}  // namespace morvex
