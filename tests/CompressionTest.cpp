#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "conversion/Compression.h"
#include "conversion/ConversionRun.h"
#include "conversion/PictureScan.h"
#include "conversion/StartUp.h"
#include "settings/SettingsHandlers.h"
#include "support/FailingFileSystem.h"
#include "support/Pictures.h"
#include "support/RecordingWindow.h"

namespace morvex {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using testing::ReadBytes;
using testing::WriteBytes;

constexpr const char* kReady = "Information|Ready|Video file successfully created";

// `picture` with `count` pixel bytes from file offset `first` on inverted.
Bytes Differing(Bytes picture, std::size_t first, std::size_t count) {
  for (std::size_t i = first; i < first + count; ++i) picture[i] ^= 0xFF;
  return picture;
}

std::string Name(int number) {
  return PictureFileName(number);
}

class CompressionTest : public ::testing::Test {
 protected:
  CompressionTest() {
    StartUpProgramState(state, window);
    state.PictureFolder = (root.Path() / "clip").string();
    fs::create_directory(folder());
    window.videoName = "cat";
  }

  fs::path folder() const { return state.PictureFolder; }
  fs::path backup(const char* suffix = "_org") const { return state.PictureFolder + suffix; }

  void WritePictures(const std::vector<Bytes>& pictures) {
    for (std::size_t i = 0; i < pictures.size(); ++i)
      WriteBytes(folder() / Name(static_cast<int>(i) + 1), pictures[i]);
  }

  // An empty picture folder, without backups, holding `pictures`.
  void StartAfresh(const std::vector<Bytes>& pictures) {
    fs::remove_all(root.Path());
    fs::create_directories(folder());
    WritePictures(pictures);
  }

  std::vector<Bytes> PicturesIn(const fs::path& where, int count) {
    std::vector<Bytes> pictures;
    for (int n = 1; n <= count; ++n) pictures.push_back(ReadBytes(where / Name(n)));
    return pictures;
  }

  RunOutcome Run() {
    window.calls.clear();
    return Eingabe_Click(state, window, files);
  }

  void Choose(SelectionList list, int index) { handlers.Select(list, index); }

  std::vector<int> BrakeValues(int count) {
    return std::vector<int>(state.BrakeValues.begin() + 1, state.BrakeValues.begin() + 1 + count);
  }

  testing::TempFolder root;
  ProgramState state;
  testing::RecordingWindow window;
  RealFileSystem files;
  SettingsHandlers handlers{state.Settings, state.BankFileHeader, window};
};

TEST_F(CompressionTest, TheWorkedExampleOfSixPictures) {
  Bytes p1 = testing::NumberedBitmap(1);
  Bytes p3 = Differing(p1, 62, 100);
  Bytes p4 = Differing(p3, 300, 10);
  Bytes p5 = Differing(p3, 400, 200);
  std::vector<Bytes> originals = {p1, p1, p3, p4, p5, p5};
  WritePictures(originals);

  EXPECT_EQ(Run(), RunOutcome::Ready);
  EXPECT_EQ(
      window.Messages(),
      (std::vector<std::string>{
          "Information|Kompression|2 Identical picture are removed!\r\nReduced memory : 2.25KB",
          kReady}));
  EXPECT_EQ(state.PictureCount, 4);
  EXPECT_EQ(BrakeValues(4), (std::vector<int>{46, 46, 23, 23}));
  EXPECT_EQ(PicturesIn(folder(), 4), (std::vector<Bytes>{p1, p3, p5, p5}));
  EXPECT_FALSE(fs::exists(folder() / Name(5)));
  EXPECT_FALSE(fs::exists(folder() / "B001_.bmp"));
  EXPECT_EQ(PicturesIn(backup(), 6), originals);
  EXPECT_EQ(state.BackupFolder, backup().string());
  Bytes bank0 = ReadBytes(folder() / "CAT0.VID");
  EXPECT_EQ(bank0.size(), 625u * 4 + 20);
  EXPECT_EQ(bank0[16 + 625], 23);      // picture 4's BrakeValue ends the first record
  EXPECT_EQ(bank0[16 + 4 * 625], 46);  // picture 1's ends the last
  EXPECT_EQ(std::vector<uint8_t>(bank0.end() - 3, bank0.end()), (std::vector<uint8_t>{4, 1, 6}));
}

TEST_F(CompressionTest, TwoPicturesAreNeverCompared) {
  Bytes p = testing::NumberedBitmap(1);
  WritePictures({p, p});
  EXPECT_EQ(Run(), RunOutcome::Ready);
  EXPECT_EQ(window.Messages(), std::vector<std::string>{kReady});
  EXPECT_FALSE(fs::exists(backup()));
  EXPECT_EQ(state.PictureCount, 2);
}

TEST_F(CompressionTest, ThreePicturesWithTheFirstTwoEqual) {
  Bytes p1 = testing::NumberedBitmap(1);
  Bytes p3 = testing::NumberedBitmap(3);
  WritePictures({p1, p1, p3});
  window.decimalSeparator = ",";  // the user's own separator
  EXPECT_EQ(Run(), RunOutcome::Ready);
  EXPECT_EQ(window.Messages()[0],
            "Information|Kompression|1 Identical picture are removed!\r\nReduced memory : 1,625KB");
  EXPECT_EQ(PicturesIn(folder(), 2), (std::vector<Bytes>{p1, p3}));
  EXPECT_FALSE(fs::exists(folder() / Name(3)));
  EXPECT_EQ(BrakeValues(2), (std::vector<int>{46, 23}));
  EXPECT_EQ(PicturesIn(backup(), 3), (std::vector<Bytes>{p1, p1, p3}));
}

struct ThresholdCase {
  const char* what;
  std::function<Bytes(const Bytes&)> candidate;
  bool removed;
};

TEST_F(CompressionTest, TheThresholdCountsEveryOneOfTheFirst702Bytes) {
  const ThresholdCase cases[] = {
      {"45 bytes differ: E - 62 = 595, the threshold",
       [](const Bytes& p) { return Differing(p, 62, 45); }, false},
      {"44 bytes differ: one above", [](const Bytes& p) { return Differing(p, 62, 44); }, true},
      {"44 pixel bytes and one header byte",
       [](const Bytes& p) { return Differing(Differing(p, 62, 44), 38, 1); }, false},
      {"the two last bytes do not count",
       [](const Bytes& p) { return Differing(Differing(p, 62, 44), 702, 2); }, true},
  };
  for (const ThresholdCase& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes p1 = testing::NumberedBitmap(1);
    StartAfresh({p1, c.candidate(p1), testing::NumberedBitmap(3)});
    EXPECT_EQ(Run(), RunOutcome::Ready);
    EXPECT_EQ(state.PictureCount, c.removed ? 2 : 3);
  }
}

TEST_F(CompressionTest, AKeptPictureStopsTakingPicturesPast230) {
  Choose(SelectionList::Combo1, 0);  // 4 per second: BrakeValue 33
  Bytes p = testing::NumberedBitmap(1);
  WritePictures(std::vector<Bytes>(8, p));
  EXPECT_EQ(Run(), RunOutcome::Ready);
  EXPECT_EQ(state.PictureCount, 2);
  EXPECT_EQ(BrakeValues(2), (std::vector<int>{231, 33}));

  StartAfresh(std::vector<Bytes>(10, p));
  EXPECT_EQ(Run(), RunOutcome::Ready);
  EXPECT_EQ(BrakeValues(3), (std::vector<int>{231, 66, 33}));  // the 8th starts a new run
}

TEST_F(CompressionTest, PicturesAfterAGapAreLeftAlone) {
  Bytes p = testing::NumberedBitmap(1);
  WritePictures(std::vector<Bytes>(5, p));
  Bytes after = testing::NumberedBitmap(7);
  WriteBytes(folder() / Name(7), after);
  EXPECT_EQ(Run(), RunOutcome::Ready);
  EXPECT_EQ(state.PictureCount, 2);
  EXPECT_FALSE(fs::exists(folder() / Name(3)));
  EXPECT_EQ(ReadBytes(folder() / Name(7)), after);
  EXPECT_FALSE(fs::exists(backup() / Name(7)));
}

TEST_F(CompressionTest, PicturesShorterThan702BytesCompareAsZeros) {
  Bytes p1 = testing::NumberedBitmap(1);
  Bytes p2 = p1;
  std::fill(p2.begin() + 600, p2.end(), 0);
  Bytes shortened(p1.begin(), p1.begin() + 600);
  // p2 ends in zeros; a picture cut short at 600 must compare as equal to it, not to p1's tail.
  WritePictures({p2, shortened, testing::NumberedBitmap(3)});
  EXPECT_EQ(CompressSimilarPictures(state, window, files), false);
  state.PictureCount = 3;
  ScanPictures(files, state.PictureFolder, state.PictureFiles, state.PictureReads);
  for (int p = 1; p <= 3; ++p) state.BrakeValues[p] = 23;
  state.ComparisonBytes[2].fill(0xFF);  // left over from an earlier run
  CompressSimilarPictures(state, window, files);
  EXPECT_EQ(state.PictureCount, 2);
}

TEST_F(CompressionTest, TheCapacityCutTakesOffTheDroppedPicturesTime) {
  // 61 pictures, the first two equal: 60 are left for a capacity of 45 at 6 per second.
  std::vector<Bytes> pictures;
  for (int n = 1; n <= 61; ++n) pictures.push_back(testing::NumberedBitmap(n == 2 ? 1 : n));
  WritePictures(pictures);
  Choose(SelectionList::Combo2, 2);
  EXPECT_EQ(Run(), RunOutcome::Ready);
  EXPECT_EQ(
      window.Messages(),
      (std::vector<std::string>{
          "Information|Kompression|1 Identical picture are removed!\r\nReduced memory : 1.625KB",
          "Warning|Warning|Only 45 from new kompressed 60 .bmp files are used !", kReady}));
  // 10 seconds found; pictures 46 to 60 are dropped: 15 x 23 / (23 x 6) = 2.5 seconds. 7.5 -> 8.
  EXPECT_EQ(state.UncompressedSeconds, 10);
  EXPECT_EQ(window.Text(DisplayField::TextVidSekReal), "8");
  EXPECT_EQ(state.BankFileHeader[kVideoSecondsEntry], 8);
  EXPECT_EQ(state.PictureCount, 45);
  EXPECT_TRUE(fs::exists(folder() / Name(60)));
}

TEST_F(CompressionTest, SavedKilobytesInTheShortestFormWithTheUsersSeparator) {
  EXPECT_EQ(SavedKilobytesText(4, "."), "3.5");
  EXPECT_EQ(SavedKilobytesText(1, "."), "1.625");
  EXPECT_EQ(SavedKilobytesText(8, "."), "6");
  EXPECT_EQ(SavedKilobytesText(298, ","), "187,25");
}

TEST_F(CompressionTest, ASecondRunNeverTouchesTheFirstBackup) {
  Choose(SelectionList::Combo1, 0);
  Bytes p = testing::NumberedBitmap(1);
  WritePictures(std::vector<Bytes>(10, p));
  EXPECT_EQ(Run(), RunOutcome::Ready);
  std::vector<Bytes> firstBackup = PicturesIn(backup(), 10);

  fs::remove(folder() / "morvex1600-timing.txt");  // without the timing record,
  EXPECT_EQ(Run(), RunOutcome::Ready);             // 3 equal pictures left: one more merge
  EXPECT_EQ(state.BackupFolder, backup("_org2").string());
  EXPECT_EQ(PicturesIn(backup(), 10), firstBackup);
  EXPECT_EQ(std::distance(fs::directory_iterator(backup()), fs::directory_iterator()), 10);
  EXPECT_FALSE(fs::exists(backup("_org2") / "morvex1600-timing.txt"));
  EXPECT_EQ(PicturesIn(backup("_org2"), 3), std::vector<Bytes>(3, p));
}

// Every picture the scan found, byte for byte, is still in the folder or in a backup.
void ExpectNoPictureLost(const std::vector<Bytes>& originals, const fs::path& root) {
  std::multiset<Bytes> present;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) present.insert(ReadBytes(entry.path()));
  for (std::size_t i = 0; i < originals.size(); ++i)
    EXPECT_TRUE(present.count(originals[i]) > 0) << "picture " << i + 1 << " is lost";
}

std::vector<Bytes> PicturesWithMerges() {
  std::vector<Bytes> pictures;
  for (int n = 1; n <= 7; ++n)
    pictures.push_back(testing::NumberedBitmap(n == 2 || n == 3 ? 1 : n == 6 ? 5 : n));
  return pictures;
}

TEST_F(CompressionTest, EveryFailingFileOperationIsReportedAndLosesNoPicture) {
  const std::vector<Bytes> originals = PicturesWithMerges();
  testing::FailingFileSystem counting;
  WritePictures(originals);
  window.calls.clear();
  ASSERT_EQ(Eingabe_Click(state, window, counting), RunOutcome::Ready);
  const int operations = counting.operations;
  ASSERT_GT(operations, 20);

  for (int k = 1; k <= operations; ++k) {
    SCOPED_TRACE("operation " + std::to_string(k) + " of " + std::to_string(operations) + " fails");
    StartAfresh(originals);
    testing::FailingFileSystem failing;
    failing.failAt = k;
    window.calls.clear();
    EXPECT_EQ(Eingabe_Click(state, window, failing), RunOutcome::Ended);
    std::vector<std::string> messages = window.Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().rfind("Warning|Error|", 0), 0u) << messages.back();
    EXPECT_NE(messages.back().find("injected failure"), std::string::npos) << messages.back();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), kReady), 0);
    ExpectNoPictureLost(originals, root.Path());
  }
}

TEST_F(CompressionTest, AnIncompleteBackupCopyStopsBeforeAnyDelete) {
  const std::vector<Bytes> originals = PicturesWithMerges();
  for (int copy = 1;; ++copy) {
    SCOPED_TRACE("backup copy " + std::to_string(copy) + " comes out short");
    StartAfresh(originals);
    testing::FailingFileSystem failing;
    failing.shortCopyAt = copy;
    window.calls.clear();
    RunOutcome outcome = Eingabe_Click(state, window, failing);
    if (failing.copies < copy) {  // every copy of the backup has come out short once
      EXPECT_GT(copy, 1);
      EXPECT_EQ(outcome, RunOutcome::Ready);
      break;
    }
    EXPECT_EQ(outcome, RunOutcome::Ended);
    EXPECT_NE(window.Messages().back().find("the copy is incomplete"), std::string::npos);
    EXPECT_NE(window.Messages().back().find("No picture was deleted or renamed"),
              std::string::npos);
    EXPECT_EQ(PicturesIn(folder(), 7), originals);
  }
}

// The pictures merged away leave the folder, and their backups may be the same files under a
// new name; but once the run is done, no file of the backup is also a file of the folder or
// anywhere else, whatever names the pictures had.
TEST_F(CompressionTest, EveryBackupIsAFileOfItsOwn) {
  const std::vector<Bytes> originals = PicturesWithMerges();
  const fs::path elsewhere = root.Path() / "elsewhere.bmp";
  struct Case {
    const char* what;
    std::function<void()> make;  // turns B002.bmp, which is merged away, into this case
  };
  const Case cases[] = {
      {"one name each", [] {}},
      {"B002.bmp also has a name outside the folder",
       [&] { fs::create_hard_link(folder() / Name(2), elsewhere); }},
      {"B002.bmp is a symbolic link",
       [&] {
         fs::rename(folder() / Name(2), elsewhere);
         fs::create_symlink(elsewhere, folder() / Name(2));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartAfresh(originals);
    c.make();
    ASSERT_EQ(Run(), RunOutcome::Ready);
    EXPECT_EQ(PicturesIn(backup(), 7), originals);
    for (int n = 1; n <= 7; ++n) {
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(backup() / Name(n)))) << Name(n);
      EXPECT_EQ(fs::hard_link_count(backup() / Name(n)), 1u) << Name(n);
    }
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(fs::hard_link_count(folder() / Name(n)), 1u);
    // A kept picture edited afterwards leaves its backup as it was.
    WriteBytes(folder() / Name(1), Bytes(704, 0x55));
    EXPECT_EQ(ReadBytes(backup() / Name(1)), originals[0]);
    if (fs::exists(elsewhere)) {
      EXPECT_EQ(ReadBytes(elsewhere), originals[1]);
    }
  }
}

}  // namespace
}  // namespace morvex
