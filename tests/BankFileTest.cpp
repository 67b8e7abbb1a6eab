#include <gtest/gtest.h>

#include "conversion/PictureScan.h"
#include "pc1600/BankFile.h"
#include "support/Pictures.h"

namespace morvex {
namespace {

using testing::ReadBytes;
using testing::TempFolder;

std::vector<uint8_t> Header(std::initializer_list<int> bytes) {
  return {bytes.begin(), bytes.end()};
}

class BankFileTest : public ::testing::Test {
 protected:
  BankFileTest() {
    header[kBrakeValueEntry] = 23;
    header[kFramesPerSecondEntry] = 6;
    header[kVideoSecondsEntry] = 9;
  }

  // Writes pictures 1 to `count` into `where` and the video made of them.
  VideoWriteResult Write(int count, const std::filesystem::path& where) {
    testing::WriteNumberedPictures(where, count);
    for (int p = 1; p <= count; ++p) {
      pictureFiles[p] = (where / PictureFileName(p)).string();
      brakeValues[p] = static_cast<uint8_t>(p % 200 + 1);
    }
    VideoPictures video{where.string(), name, count, pictureFiles, brakeValues};
    return WriteVideoFiles(files, video, header, pictureBytes);
  }
  VideoWriteResult Write(int count) { return Write(count, folder.Path()); }

  // The picture numbers of a bank file's records, in file order, each checked against its
  // BrakeValue.
  std::vector<int> RecordOrder(const std::vector<uint8_t>& file, int records) {
    std::vector<int> order;
    for (int r = 0; r < records; ++r) {
      const uint8_t* record = file.data() + 17 + 625 * r;
      int picture = testing::NumberInScreen(record);
      EXPECT_EQ(record[624], picture % 200 + 1) << "BrakeValue after picture " << picture;
      order.push_back(picture);
    }
    return order;
  }

  TempFolder folder;
  RealFileSystem files;
  std::string name = "CAT";
  PictureFileTable pictureFiles;
  BrakeValueTable brakeValues{};
  BankFileHeaderEntries header{};
  PictureBytesBuffer pictureBytes{};
};

struct SplitCase {
  int pictures;
  std::vector<std::size_t> fileSizes;
};

TEST_F(BankFileTest, EverySplitGivesItsFilesHeadersRecordsAndTrailers) {
  const SplitCase cases[] = {
      {1, {645}},
      {45, {28145}},
      {46, {28145, 643}},
      {70, {28145, 15643}},
      {71, {28145, 15643, 643}},
      {95, {28145, 15643, 15643}},
      {96, {28145, 15643, 15643, 643}},
      {120, {28145, 15643, 15643, 15643}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.pictures) + " pictures");
    TempFolder own;
    EXPECT_EQ(Write(c.pictures, own.Path()).bankFiles, static_cast<int>(c.fileSizes.size()));
    EXPECT_FALSE(std::filesystem::exists(own.Path() /
                                         ("CAT" + std::to_string(c.fileSizes.size()) + ".VID")));
    for (int bank = 0; bank < static_cast<int>(c.fileSizes.size()); ++bank) {
      SCOPED_TRACE("bank " + std::to_string(bank));
      std::vector<uint8_t> file = ReadBytes(own.Path() / ("CAT" + std::to_string(bank) + ".VID"));
      ASSERT_EQ(file.size(), c.fileSizes[bank]);
      int records = static_cast<int>((file.size() - (bank == 0 ? 20 : 18)) / 625);
      int dataLength = file[5] | file[6] << 8;
      int loadAddress = file[8] | file[9] << 8;
      EXPECT_EQ(dataLength, 625 * records + (bank == 0 ? 4 : 1));
      EXPECT_EQ(loadAddress + dataLength - 1, bank == 0 ? 0xEEB0 : 0xBFFF);
      EXPECT_EQ(file[10], bank);
      EXPECT_EQ(file[16], 0x00);
      int first = bank == 0 ? 1 : 46 + 25 * (bank - 1);
      std::vector<int> expected;
      for (int p = first + records - 1; p >= first; --p) expected.push_back(p);
      EXPECT_EQ(RecordOrder(file, records), expected);
      if (bank == 0)
        EXPECT_EQ(std::vector<uint8_t>(file.end() - 3, file.end()), Header({c.pictures, 9, 6}));
      else
        EXPECT_EQ(file.back(), 0x00);
    }
  }
}

TEST_F(BankFileTest, OnePictureGivesTheSmallestBank0File) {
  VideoWriteResult result = Write(1);
  EXPECT_EQ(result.bankFiles, 1);
  EXPECT_EQ(result.rejectedPicture, 0);
  std::vector<uint8_t> file = ReadBytes(folder.Path() / "CAT0.VID");
  ASSERT_EQ(file.size(), 645u);
  EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 16),
            Header({0xFF, 0x10, 0x00, 0x00, 0x10, 0x75, 0x02, 0x00, 0x3C, 0xEC, 0x00, 0xFF, 0xFF,
                    0x00, 0x00, 0x0F}));
  EXPECT_EQ(file[16], 0x00);
  EXPECT_EQ(RecordOrder(file, 1), std::vector<int>{1});
  EXPECT_EQ(std::vector<uint8_t>(file.end() - 3, file.end()), Header({1, 9, 6}));
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "CAT1.VID"));
}

TEST_F(BankFileTest, FiftyPicturesMatchTheWorkedExample) {
  VideoWriteResult result = Write(50);
  EXPECT_EQ(result.bankFiles, 2);
  std::vector<uint8_t> bank0 = ReadBytes(folder.Path() / "CAT0.VID");
  std::vector<uint8_t> bank1 = ReadBytes(folder.Path() / "CAT1.VID");
  ASSERT_EQ(bank0.size(), 28145u);
  ASSERT_EQ(bank1.size(), 3143u);
  EXPECT_EQ(std::vector<uint8_t>(bank0.begin(), bank0.begin() + 16),
            Header({0xFF, 0x10, 0x00, 0x00, 0x10, 0xE1, 0x6D, 0x00, 0xD0, 0x80, 0x00, 0xFF, 0xFF,
                    0x00, 0x00, 0x0F}));
  EXPECT_EQ(std::vector<uint8_t>(bank1.begin(), bank1.begin() + 16),
            Header({0xFF, 0x10, 0x00, 0x00, 0x10, 0x36, 0x0C, 0x00, 0xCA, 0xB3, 0x01, 0xFF, 0xFF,
                    0x00, 0x00, 0x0F}));
  std::vector<int> order0 = RecordOrder(bank0, 45);
  EXPECT_EQ(order0.front(), 45);
  EXPECT_EQ(order0.back(), 1);
  EXPECT_TRUE(std::is_sorted(order0.rbegin(), order0.rend()));
  EXPECT_EQ(RecordOrder(bank1, 5), (std::vector<int>{50, 49, 48, 47, 46}));
  EXPECT_EQ(std::vector<uint8_t>(bank0.end() - 3, bank0.end()), Header({0x32, 9, 6}));
  EXPECT_EQ(bank1[16], 0x00);
  EXPECT_EQ(bank1.back(), 0x00);
  EXPECT_EQ(header[kPictureCountEntry], 50);
}

TEST_F(BankFileTest, FullUpperBanksCarryTheirBankNumber) {
  Write(120);
  for (int bank = 1; bank <= 3; ++bank) {
    std::vector<uint8_t> file = ReadBytes(folder.Path() / ("CAT" + std::to_string(bank) + ".VID"));
    ASSERT_EQ(file.size(), 15643u);
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 16),
              Header({0xFF, 0x10, 0x00, 0x00, 0x10, 0x0A, 0x3D, 0x00, 0xF6, 0x82, bank, 0xFF, 0xFF,
                      0x00, 0x00, 0x0F}));
    std::vector<int> order = RecordOrder(file, 25);
    EXPECT_EQ(order.front(), 45 + 25 * bank);
    EXPECT_EQ(order.back(), 46 + 25 * (bank - 1));
  }
}

TEST_F(BankFileTest, RejectionInBank1KeepsBank0AndTheRecordsBeforeIt) {
  Write(50);
  std::vector<uint8_t> broken = testing::NumberedBitmap(48);
  broken[28] = 8;  // 8 bits per pixel
  testing::WriteBytes(folder.Path() / "B048.bmp", broken);
  VideoPictures video{folder.String(), name, 50, pictureFiles, brakeValues};
  VideoWriteResult result = WriteVideoFiles(files, video, header, pictureBytes);
  EXPECT_EQ(result.rejectedPicture, 48);
  EXPECT_EQ(ReadBytes(folder.Path() / "CAT0.VID").size(), 28145u);
  std::vector<uint8_t> bank1 = ReadBytes(folder.Path() / "CAT1.VID");
  ASSERT_EQ(bank1.size(), 17u + 2 * 625);
  EXPECT_EQ(RecordOrder(bank1, 2), (std::vector<int>{50, 49}));
}

TEST_F(BankFileTest, ALongerOlderFileIsReplacedWhole) {
  testing::WriteBytes(folder.Path() / "CAT0.VID", std::vector<uint8_t>(40000, 0xEE));
  Write(2);
  EXPECT_EQ(ReadBytes(folder.Path() / "CAT0.VID").size(), 625u * 2 + 20);
}

}  // namespace
}  // namespace morvex
