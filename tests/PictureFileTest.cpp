#include <gtest/gtest.h>

#include <algorithm>

#include "pc1600/PictureFile.h"
#include "support/Pictures.h"

namespace morvex {
namespace {

using testing::MakeBitmap;

PictureBytesBuffer BufferOf(const std::vector<uint8_t>& bytes) {
  PictureBytesBuffer buffer{};
  std::copy(bytes.begin(), bytes.end(), buffer.begin());
  return buffer;
}

struct HeaderCase {
  const char* what;
  std::size_t offset;
  std::vector<uint8_t> bytes;
  bool accepted;
};

TEST(CheckPictureFormat, ComparesOnlyTheLowByteOfEachField) {
  const HeaderCase cases[] = {
      {"valid picture", 0, {}, true},
      {"second signature byte not M", 1, {0x00}, true},
      {"width 412 (0x019C)", 18, {0x9C, 0x01}, true},
      {"height 288 (0x0120)", 22, {0x20, 0x01}, true},
      {"bit count 257", 28, {0x01, 0x01}, true},
      {"first byte not B", 0, {0x41}, false},
      {"width 155", 18, {0x9B}, false},
      {"top-down picture, height -32", 22, {0xE0, 0xFF, 0xFF, 0xFF}, false},
      {"4 bits per pixel", 28, {0x04}, false},
      {"8 bits per pixel", 28, {0x08}, false},
  };
  for (const HeaderCase& c : cases) {
    std::vector<uint8_t> bytes = MakeBitmap([](int, int) { return false; });
    std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + c.offset);
    EXPECT_EQ(CheckPictureFormat(BufferOf(bytes)), c.accepted) << c.what;
  }
}

struct PixelCase {
  int x, y;
  int screenByte;
  uint8_t mask;
};

TEST(MakeScreenImage, PutsEachPixelIntoItsBandColumnAndBit) {
  const PixelCase cases[] = {
      {0, 0, 0, 0x01}, {7, 0, 7, 0x01}, {10, 13, 166, 0x20}, {155, 31, 623, 0x80}};
  for (const PixelCase& c : cases) {
    std::vector<uint8_t> bytes = MakeBitmap([&](int x, int y) { return x == c.x && y == c.y; });
    ScreenImage screen = MakeScreenImage(BufferOf(bytes));
    for (int k = 0; k < 624; ++k)
      EXPECT_EQ(screen[k], k == c.screenByte ? c.mask : 0)
          << "pixel " << c.x << "," << c.y << " byte " << k;
  }
}

TEST(MakeScreenImage, WorkedFileOffsetsOfThePixelArray) {
  // (10, 13) lives in file byte 423 under mask 0x20: set that byte alone.
  std::vector<uint8_t> bytes = MakeBitmap([](int, int) { return false; });
  bytes[423] = 0x20;
  EXPECT_EQ(MakeScreenImage(BufferOf(bytes))[166], 0x20);
  bytes[423] = 0;
  bytes[81] = 0x10;  // (155, 31)
  EXPECT_EQ(MakeScreenImage(BufferOf(bytes))[623], 0x80);
}

TEST(MakeScreenImage, TopRowLeftColumnAndFullPicture) {
  ScreenImage topRow = MakeScreenImage(BufferOf(MakeBitmap([](int, int y) { return y == 0; })));
  for (int k = 0; k < 624; ++k) EXPECT_EQ(topRow[k], k < 156 ? 0x01 : 0x00) << k;

  ScreenImage leftColumn = MakeScreenImage(BufferOf(MakeBitmap([](int x, int) { return x == 0; })));
  for (int k = 0; k < 624; ++k) EXPECT_EQ(leftColumn[k], k % 156 == 0 ? 0xFF : 0x00) << k;

  std::vector<uint8_t> allOnes = MakeBitmap([](int, int) { return false; });
  std::fill(allOnes.begin() + 62, allOnes.begin() + 702, 0xFF);  // padding bits included
  ScreenImage full = MakeScreenImage(BufferOf(allOnes));
  EXPECT_TRUE(std::all_of(full.begin(), full.end(), [](uint8_t b) { return b == 0xFF; }));
}

TEST(MakeScreenImage, PaddingColumnsNeverReachTheScreen) {
  std::vector<uint8_t> bytes = MakeBitmap([](int, int) { return false; });
  for (int row = 0; row < 32; ++row) bytes[62 + 20 * row + 19] = 0x0F;  // x = 156..159
  ScreenImage screen = MakeScreenImage(BufferOf(bytes));
  EXPECT_TRUE(std::all_of(screen.begin(), screen.end(), [](uint8_t b) { return b == 0; }));
}

TEST(MakeScreenImage, PaletteIsNotConsulted) {
  std::vector<uint8_t> whiteFirst = MakeBitmap([](int x, int y) { return x == 3 && y == 3; });
  std::vector<uint8_t> blackFirst = whiteFirst;
  std::fill(whiteFirst.begin() + 54, whiteFirst.begin() + 57, 0xFF);
  std::fill(whiteFirst.begin() + 58, whiteFirst.begin() + 61, 0x00);
  EXPECT_EQ(MakeScreenImage(BufferOf(whiteFirst)), MakeScreenImage(BufferOf(blackFirst)));
}

TEST(ReadPictureFile, RefusesFilesOutsideTheBufferOrShorterThanThePixelRows) {
  testing::TempFolder folder;
  RealFileSystem files;
  std::vector<uint8_t> picture = MakeBitmap([](int x, int) { return x == 1; });
  const std::pair<std::size_t, bool> sizes[] = {{701, false}, {702, true},  {704, true},
                                                {705, true},  {706, false}, {5000, false}};
  for (auto [size, accepted] : sizes) {
    std::vector<uint8_t> bytes = picture;
    bytes.resize(size, 0xAA);
    std::string path = (folder.Path() / "p.bmp").string();
    testing::WriteBytes(path, bytes);
    PictureBytesBuffer buffer{};
    buffer.fill(0x55);
    EXPECT_EQ(ReadPictureFile(files, path, buffer), accepted) << size;
    if (accepted)
      EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), buffer.begin())) << size;
    else
      EXPECT_EQ(buffer[0], 0x55) << "nothing read for size " << size;
  }
}

}  // namespace
}  // namespace morvex
