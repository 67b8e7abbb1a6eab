#pragma once

#include "pc1600/FileHeader.h"
#include "platform/WindowPort.h"
#include "settings/PlaybackSettings.h"

namespace morvex {

// The four selection lists of the main window and what a choice in each of them sets. Every
// handler takes the list's selected index, never its text.
class SettingsHandlers {
 public:
  SettingsHandlers(PlaybackSettings& settings, BankFileHeaderEntries& bankFileHeader,
                   WindowPort& window);

  // Stores the fixed values, fills the lists and selects their defaults, each selection running
  // its handler as a user's choice would.
  void StartUp();

  void Combo1_Click();        // frame rate
  void Combo2_Click();        // Slot S1
  void Combo3_Click();        // Slot S2
  void ComboVKompST_Click();  // compression strength

  // Runs the handler of `list` for the entry now selected in it (a user's choice).
  void RunHandler(SelectionList list);
  // The program's own choice: shows the entry as selected, then runs the list's handler.
  void Select(SelectionList list, int index);

 private:
  bool SlotS1Shows32Kb();
  void UpdateCapacitySeconds();
  void ShowSlotWarning();

  PlaybackSettings& settings_;
  BankFileHeaderEntries& bankFileHeader_;
  WindowPort& window_;
};

}  // namespace morvex
