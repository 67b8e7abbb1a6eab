#include "settings/SettingsHandlers.h"

#include <array>
#include <string>

namespace morvex {

namespace {

struct FrameRate {
  uint8_t framesPerSecond;
  uint8_t brakeValue;
};

constexpr std::array<FrameRate, 4> kFrameRates = {{{4, 33}, {5, 27}, {6, 23}, {8, 17}}};
constexpr std::array<int16_t, 4> kSlot1Capacities = {18, 31, 45, 70};
constexpr int16_t kSlot2Capacity = 50;
constexpr std::array<int16_t, 5> kSimilarityThresholds = {608, 601, 595, 588, 582};
constexpr int16_t kThresholdBeforeStartUp = 627;

constexpr int kSlot1_0Kb = 0;
constexpr int kSlot1_32Kb = 3;
constexpr int kSlot2_0Kb = 0;
constexpr int kSlot2_32Kb = 1;

}  // namespace

SettingsHandlers::SettingsHandlers(PlaybackSettings& settings,
                                   BankFileHeaderEntries& bankFileHeader, WindowPort& window)
    : settings_(settings), bankFileHeader_(bankFileHeader), window_(window) {}

void SettingsHandlers::StartUp() {
  settings_.BrakeValue4Fps = 33;
  settings_.BrakeValue5Fps = 27;
  settings_.BrakeValue6Fps = 23;
  settings_.BrakeValue8Fps = 17;
  settings_.SimilarityThreshold = kThresholdBeforeStartUp;

  window_.FillList(SelectionList::ComboVKompST, {"5%", "6%", "7%", "8%", "9%"});
  Select(SelectionList::ComboVKompST, 2);
  // The Slot S1 list is still empty here, so the capacity is 0 and "0" shows for a moment.
  window_.FillList(SelectionList::Combo1,
                   {"4 Frames/sec", "5 Frames/sec", "6 Frames/sec", "8 Frames/sec"});
  Select(SelectionList::Combo1, 2);
  window_.FillList(SelectionList::Combo2, {"0 kb", "8 kb", "16 kb", "32 kb"});
  Select(SelectionList::Combo2, 0);
  window_.FillList(SelectionList::Combo3, {"0 kb", "32 kb"});
  Select(SelectionList::Combo3, 0);
}

void SettingsHandlers::Combo1_Click() {
  int index = window_.SelectedIndex(SelectionList::Combo1);
  if (index < 0 || index >= static_cast<int>(kFrameRates.size())) return;
  bankFileHeader_[kBrakeValueEntry] = kFrameRates[index].brakeValue;
  bankFileHeader_[kFramesPerSecondEntry] = kFrameRates[index].framesPerSecond;
  if (window_.SelectedIndex(SelectionList::Combo2) != kSlot1_0Kb)
    settings_.PictureCapacity =
        static_cast<int16_t>(settings_.Slot2Capacity + settings_.Slot1Capacity);
  else
    settings_.PictureCapacity = kSlot1Capacities[0];
  UpdateCapacitySeconds();
}

void SettingsHandlers::Combo2_Click() {
  int index = window_.SelectedIndex(SelectionList::Combo2);
  if (index < 0 || index >= static_cast<int>(kSlot1Capacities.size())) return;
  settings_.Slot1Capacity = kSlot1Capacities[index];
  if (index != kSlot1_32Kb && window_.SelectedIndex(SelectionList::Combo3) == kSlot2_32Kb) {
    ShowSlotWarning();
    Select(SelectionList::Combo3, kSlot2_0Kb);
  }
  settings_.PictureCapacity =
      static_cast<int16_t>(settings_.Slot2Capacity + settings_.Slot1Capacity);
  UpdateCapacitySeconds();
}

void SettingsHandlers::Combo3_Click() {
  int index = window_.SelectedIndex(SelectionList::Combo3);
  settings_.Slot2Capacity = 0;
  if (index == kSlot2_32Kb) {
    if (SlotS1Shows32Kb()) {
      settings_.Slot2Capacity = kSlot2Capacity;
    } else {
      ShowSlotWarning();
      Select(SelectionList::Combo3, kSlot2_0Kb);
    }
  }
  settings_.PictureCapacity =
      static_cast<int16_t>(settings_.Slot1Capacity + settings_.Slot2Capacity);
  UpdateCapacitySeconds();
}

void SettingsHandlers::ComboVKompST_Click() {
  int index = window_.SelectedIndex(SelectionList::ComboVKompST);
  if (index < 0 || index >= static_cast<int>(kSimilarityThresholds.size())) return;
  settings_.SimilarityThreshold = kSimilarityThresholds[index];
}

void SettingsHandlers::RunHandler(SelectionList list) {
  switch (list) {
    case SelectionList::Combo1:
      return Combo1_Click();
    case SelectionList::Combo2:
      return Combo2_Click();
    case SelectionList::Combo3:
      return Combo3_Click();
    case SelectionList::ComboVKompST:
      return ComboVKompST_Click();
  }
}

void SettingsHandlers::Select(SelectionList list, int index) {
  window_.SetSelectedIndex(list, index);
  RunHandler(list);
}

bool SettingsHandlers::SlotS1Shows32Kb() {
  return window_.SelectedIndex(SelectionList::Combo2) == kSlot1_32Kb;
}

// The slot handlers find the frame rate by the BrakeValue in entry 18; before the frame-rate
// list has been filled it names none, and the seconds keep their value.
void SettingsHandlers::UpdateCapacitySeconds() {
  int framesPerSecond = FrameRateOfBrakeValue(settings_, bankFileHeader_[kBrakeValueEntry]);
  if (framesPerSecond != 0)
    settings_.CapacitySeconds = PlayingSeconds(settings_.PictureCapacity, framesPerSecond);
  window_.ShowText(DisplayField::TextVideoLng, std::to_string(settings_.CapacitySeconds));
}

void SettingsHandlers::ShowSlotWarning() {
  window_.ShowMessage(MessageKind::Warning, "Warning",
                      "You don't have 32kb extention in Slot1,\r\n"
                      "you can't use 32kb extention in Slot2");
}

}  // namespace morvex
