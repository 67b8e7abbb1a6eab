#include "conversion/StartUp.h"

#include "settings/SettingsHandlers.h"

namespace morvex {

void StartUpProgramState(ProgramState& state, WindowPort& window) {
  SettingsHandlers handlers(state.Settings, state.BankFileHeader, window);
  BuildPlayerImage(state.PlayerImage);
  handlers.StartUp();
}

}  // namespace morvex
