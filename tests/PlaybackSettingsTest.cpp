#include <gtest/gtest.h>

#include "conversion/ProgramState.h"
#include "conversion/StartUp.h"
#include "settings/SettingsHandlers.h"
#include "support/RecordingWindow.h"

namespace morvex {
namespace {

using testing::RecordingWindow;

constexpr const char* kSlotWarning =
    "Warning|Warning|You don't have 32kb extention in Slot1,\r\nyou can't use 32kb extention in "
    "Slot2";

class PlaybackSettingsTest : public ::testing::Test {
 protected:
  PlaybackSettingsTest() { StartUpProgramState(state, window); }

  void Choose(SelectionList list, int index) {
    window.calls.clear();
    window.SetSelectedIndex(list, index);  // as the user's click does
    window.calls.clear();
    handlers.RunHandler(list);
  }

  ProgramState state;
  RecordingWindow window;
  SettingsHandlers handlers{state.Settings, state.BankFileHeader, window};
};

TEST(PlaybackStartUp, RunsEachHandlerInTheOrderTheWindowLoads) {
  ProgramState state;
  RecordingWindow window;
  StartUpProgramState(state, window);
  std::vector<std::string> expected = {"fill ComboVKompST with 5", "select ComboVKompST 2",
                                       "fill Combo1 with 4",       "select Combo1 2",
                                       "TextVideoLng = 0",  // the Slot S1 list is still empty
                                       "fill Combo2 with 4",       "select Combo2 0",
                                       "TextVideoLng = 3",         "fill Combo3 with 2",
                                       "select Combo3 0",          "TextVideoLng = 3"};
  EXPECT_EQ(window.calls, expected);
  EXPECT_EQ(state.BankFileHeader[kBrakeValueEntry], 23);
  EXPECT_EQ(state.FramesPerSecond(), 6);
  EXPECT_EQ(state.Settings.PictureCapacity, 18);
  EXPECT_EQ(state.Settings.CapacitySeconds, 3);
  EXPECT_EQ(state.Settings.SimilarityThreshold, 595);
  EXPECT_EQ(state.Settings.VideoSeconds, 0);
  EXPECT_EQ(window.Text(DisplayField::TextVidSekReal), "");
  EXPECT_EQ(state.PlayerImage[0], 0xFF);  // built at start-up
}

struct CapacityCase {
  int slot1Index;
  int slot2Index;
  int capacity;
  std::array<int, 4> secondsAt4_5_6_8;
};

TEST_F(PlaybackSettingsTest, EveryCapacityAndPlayingTimeTheListsCanGive) {
  const CapacityCase cases[] = {
      {0, 0, 18, {4, 4, 3, 2}},    {1, 0, 31, {8, 6, 5, 4}},      {2, 0, 45, {11, 9, 8, 6}},
      {3, 0, 70, {18, 14, 12, 9}}, {3, 1, 120, {30, 24, 20, 15}},
  };
  for (const CapacityCase& c : cases) {
    Choose(SelectionList::Combo2, c.slot1Index);
    Choose(SelectionList::Combo3, c.slot2Index);
    for (int rate = 0; rate < 4; ++rate) {
      Choose(SelectionList::Combo1, rate);
      SCOPED_TRACE("slot1 " + std::to_string(c.slot1Index) + " rate " + std::to_string(rate));
      EXPECT_EQ(state.Settings.PictureCapacity, c.capacity);
      EXPECT_EQ(state.Settings.CapacitySeconds, c.secondsAt4_5_6_8[rate]);
      EXPECT_EQ(window.Text(DisplayField::TextVideoLng), std::to_string(c.secondsAt4_5_6_8[rate]));
    }
    Choose(SelectionList::Combo3, 0);
  }
}

TEST_F(PlaybackSettingsTest, FrameRateSetsTheBrakeValuePairAndKeepsTheSlots) {
  Choose(SelectionList::Combo2, 3);
  Choose(SelectionList::Combo3, 1);
  const std::pair<int, int> pairs[] = {{4, 33}, {5, 27}, {6, 23}, {8, 17}};
  for (int index = 0; index < 4; ++index) {
    Choose(SelectionList::Combo1, index);
    EXPECT_EQ(state.FramesPerSecond(), pairs[index].first);
    EXPECT_EQ(state.BankFileHeader[kBrakeValueEntry], pairs[index].second);
    EXPECT_EQ(window.SelectedIndex(SelectionList::Combo2), 3);
    EXPECT_EQ(window.SelectedIndex(SelectionList::Combo3), 1);
    EXPECT_EQ(state.Settings.PictureCapacity, 120);
  }
}

TEST_F(PlaybackSettingsTest, SlotS2WithoutSlotS1At32KbWarnsAndFallsBack) {
  Choose(SelectionList::Combo3, 1);
  std::vector<std::string> expected = {kSlotWarning, "select Combo3 0", "TextVideoLng = 3",
                                       "TextVideoLng = 3"};
  EXPECT_EQ(window.calls, expected);
  EXPECT_EQ(window.SelectedIndex(SelectionList::Combo3), 0);
  EXPECT_EQ(state.Settings.Slot2Capacity, 0);
  EXPECT_EQ(state.Settings.PictureCapacity, 18);
}

TEST_F(PlaybackSettingsTest, LoweringSlotS1Below32KbTakesSlotS2Back) {
  Choose(SelectionList::Combo2, 3);
  Choose(SelectionList::Combo3, 1);
  EXPECT_EQ(state.Settings.PictureCapacity, 120);
  EXPECT_EQ(window.Text(DisplayField::TextVideoLng), "20");

  Choose(SelectionList::Combo3, 1);  // 32 kb again: no warning
  EXPECT_EQ(window.Messages().size(), 0u);
  EXPECT_EQ(state.Settings.PictureCapacity, 120);

  Choose(SelectionList::Combo2, 2);
  EXPECT_EQ(window.Messages(), std::vector<std::string>{kSlotWarning});
  EXPECT_EQ(window.SelectedIndex(SelectionList::Combo3), 0);
  EXPECT_EQ(state.Settings.PictureCapacity, 45);
  EXPECT_EQ(window.Text(DisplayField::TextVideoLng), "8");
}

TEST_F(PlaybackSettingsTest, StrengthSetsTheThresholdWhateverTheCompressionBox) {
  window.SetChecked(CheckBox::CheckVKomp, false);
  const int thresholds[] = {608, 601, 595, 588, 582};
  for (int index = 0; index < 5; ++index) {
    Choose(SelectionList::ComboVKompST, index);
    EXPECT_EQ(state.Settings.SimilarityThreshold, thresholds[index]);
    EXPECT_TRUE(window.calls.empty());  // nothing is shown
  }
}

TEST(PlayingSeconds, RoundsHalvesToTheEvenNeighbour) {
  EXPECT_EQ(PlayingSeconds(18, 4), 4);
  EXPECT_EQ(PlayingSeconds(45, 6), 8);
  EXPECT_EQ(PlayingSeconds(70, 4), 18);
  EXPECT_EQ(PlayingSeconds(46, 4), 12);
  EXPECT_EQ(PlayingSeconds(10, 4), 2);
  EXPECT_EQ(PlayingSeconds(14, 4), 4);
}

}  // namespace
}  // namespace morvex
